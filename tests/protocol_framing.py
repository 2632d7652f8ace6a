"""The message framing the language server and the debug adapter share, for their test clients:
a header block ended by an empty line, whose Content-Length gives the size of the JSON body."""
import json


def frame(body):
    """The bytes that carry `body` (bytes) as one message."""
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def read_messages(stream):
    """Yields each message read from `stream` as decoded JSON, until the stream ends."""
    while True:
        length = None
        while True:
            line = stream.readline()
            if not line:
                return
            line = line.strip()
            if not line:
                break
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
        yield json.loads(stream.read(length))
