// Share links: the program, its input and the BLANK option travel in the URL fragment, which the
// browser never sends to a server. The fields are JSON, compressed with deflate and written in
// base64url after "#run=", so a link stays short enough to paste.

const prefix = "#run=";

function toBase64Url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function transform(bytes, stream) {
  const response = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await response.arrayBuffer());
}

export async function encodeShare({ program, input, option }) {
  const json = new TextEncoder().encode(JSON.stringify({ program, input, option }));
  return prefix + toBase64Url(await transform(json, new CompressionStream("deflate-raw")));
}

// The shared fields of a fragment, or null when it carries none (or is damaged).
export async function decodeShare(fragment) {
  if (!fragment.startsWith(prefix)) return null;
  try {
    const bytes = await transform(
      fromBase64Url(fragment.slice(prefix.length)),
      new DecompressionStream("deflate-raw"),
    );
    const fields = JSON.parse(new TextDecoder().decode(bytes));
    return {
      program: String(fields.program ?? ""),
      input: String(fields.input ?? ""),
      option: String(fields.option ?? ""),
    };
  } catch {
    return null;
  }
}
