-- Run by check_neovim.py inside headless Neovim, after the editor set-up of editors/neovim: opens
-- the sample, which that set-up attaches to tarn-lsp, and records what the client made of the
-- server's answers in g:tarn_out as JSON.
local out = {}
local function done()
  vim.fn.writefile({ vim.fn.json_encode(out) }, vim.g.tarn_out)
  vim.cmd('qall!')
end

vim.cmd('edit ' .. vim.fn.fnameescape(vim.g.tarn_sample))
local buffer = vim.api.nvim_get_current_buf()
out.filetype = vim.bo.filetype

-- Diagnostics come unasked once the document is open.
vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
out.diagnostics = {}
for _, d in ipairs(vim.diagnostic.get(buffer)) do
  table.insert(out.diagnostics, { line = d.lnum, col = d.col, severity = d.severity, message = d.message })
end

-- Go to definition from COME FROM 10 (line 4): the cursor lands on the label 10.
vim.api.nvim_win_set_cursor(0, { 4, 11 })
vim.lsp.buf.definition()
vim.wait(10000, function() return vim.api.nvim_win_get_cursor(0)[1] ~= 4 end, 20)
out.definition = vim.api.nvim_win_get_cursor(0)

-- References of the label 20 (line 8) fill the quickfix list.
vim.api.nvim_win_set_cursor(0, { 8, 0 })
vim.lsp.buf.references({ includeDeclaration = false })
vim.wait(10000, function() return #vim.fn.getqflist() > 0 end, 20)
out.references = {}
for _, item in ipairs(vim.fn.getqflist()) do
  table.insert(out.references, { line = item.lnum, col = item.col, text = item.text })
end

-- Hover on the label 20, as the client would show it.
local params = {
  textDocument = { uri = vim.uri_from_bufnr(buffer) },
  position = { line = 7, character = 0 },
}
local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/hover', params, 10000) or {}
out.hover = {}
for _, answer in pairs(answers) do
  if answer.result then
    out.hover = vim.lsp.util.convert_input_to_markdown_lines(answer.result.contents)
  end
end
done()
