#pragma once

// The answers of the language server about one document, as protocol JSON. Each takes the
// document and, where the request has one, the position asked about.

#include <string>

#include <nlohmann/json.hpp>

#include "driver/lsp/document.h"

namespace tarn {

// The semantic token types, in the order of the legend the server announces.
nlohmann::json semanticTokenLegend();

// textDocument/publishDiagnostics params: parse errors, the COME FROMs the check before the run
// would stop, and the labels that are bound to fail once control reaches them.
nlohmann::json diagnostics(const Document& document, const std::string& uri);
// The result of textDocument/semanticTokens/full, as JSON text: the array is written directly,
// since a large document has millions of numbers and a JSON tree of them would be many times
// the size of the text.
std::string semanticTokens(const Document& document);
// textDocument/definition: from a COME FROM to the statement whose label it names.
nlohmann::json definition(const Document& document, const std::string& uri, LspPosition at);
// textDocument/references: from a label to the COME FROMs that can take control after it.
nlohmann::json references(const Document& document, const std::string& uri, LspPosition at,
                          bool includeDeclaration);
// textDocument/hover: where control goes after a label, or where a COME FROM takes it from.
nlohmann::json hover(const Document& document, LspPosition at);
// textDocument/documentSymbol: the labels, each with the first words of its NOTE.
nlohmann::json documentSymbols(const Document& document);

}  // namespace tarn
