// The Tarn extension for VS Code: the TextMate grammar (package.json) gives a first colouring,
// and this starts tarn-lsp for Tarn files, for exact highlighting from the parser, errors in
// place, go to definition and references between labels and COME FROMs, hover and symbols.
// The server is "tarn-lsp" on PATH unless the setting tarn.server.path names another.
// It also runs tarn-dap (setting tarn.debugger.path) for the "tarn" debug type that
// package.json contributes with its launch configurations.
const vscode = require('vscode');
const { workspace } = vscode;
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function activate(context) {
  context.subscriptions.push(
    vscode.debug.registerDebugAdapterDescriptorFactory('tarn', {
      createDebugAdapterDescriptor() {
        const command = workspace.getConfiguration('tarn').get('debugger.path') || 'tarn-dap';
        return new vscode.DebugAdapterExecutable(command, ['--stdio']);
      },
    }),
  );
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
