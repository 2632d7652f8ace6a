-- Tarn in Neovim (0.7 or later): .tn files get the file type tarn, and each buffer of that type
-- is attached to one tarn-lsp language server, started on first use. Add this folder to
-- 'runtimepath' (with editors/vim beside it for the syntax file), or source this file from
-- init.lua. The command is vim.g.tarn_lsp_cmd when set, else tarn-lsp on PATH.
local group = vim.api.nvim_create_augroup('tarn_lsp', { clear = true })
local client

vim.api.nvim_create_autocmd({ 'BufNewFile', 'BufRead' }, {
  group = group,
  pattern = '*.tn',
  command = 'setfiletype tarn',
})

vim.api.nvim_create_autocmd('FileType', {
  group = group,
  pattern = 'tarn',
  callback = function(event)
    if not client or vim.lsp.client_is_stopped(client) then
      client = vim.lsp.start_client({
        name = 'tarn-lsp',
        cmd = vim.g.tarn_lsp_cmd or { 'tarn-lsp' },
        root_dir = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(event.buf), ':p:h'),
      })
    end
    if client then vim.lsp.buf_attach_client(event.buf, client) end
  end,
})
