// The Tarn extension for VS Code: the TextMate grammar (package.json) gives a first colouring,
// and this starts tarn-lsp for Tarn files, for exact highlighting from the parser, errors in
// place, go to definition and references between labels and COME FROMs, hover and symbols.
// The server is "tarn-lsp" on PATH unless the setting tarn.server.path names another.
const { workspace } = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function activate() {
  const command = workspace.getConfiguration('tarn').get('server.path') || 'tarn-lsp';
  client = new LanguageClient(
    'tarn',
    'Tarn language server',
    { command, transport: TransportKind.stdio },
    { documentSelector: [{ scheme: 'file', language: 'tarn' }] },
  );
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
