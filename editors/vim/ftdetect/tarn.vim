" Tarn source files
autocmd BufNewFile,BufRead *.tn setfiletype tarn
