" Vim syntax file
" Language: Tarn
" Files:    *.tn
"
" Words are runs of capital letters and nothing else separates tokens, so a keyword is
" recognised by the capitals around it, not by Vim's word boundaries: 10TELL is the label 10
" and the keyword TELL, TELLS is no keyword.

if exists('b:current_syntax')
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

syntax case match
syntax sync fromstart

" Expressions. A number where an operand is expected (after an operator, an open bracket, SGN,
" FROM, CALL or TELL, across line ends) is an operand even before a keyword, never a label.
syntax match tarnVariable "\l\+"
syntax match tarnError "\u\+"
syntax match tarnNumber "\d\+"
syntax match tarnOperand contained "\d\+"
syntax match tarnOperator "//\|[-+*]" nextgroup=tarnOperand skipwhite skipnl skipempty
syntax match tarnParen ")"
syntax match tarnParen "(" nextgroup=tarnOperand skipwhite skipnl skipempty
syntax match tarnOperator "\u\@<!MOD\u\@!" nextgroup=tarnOperand skipwhite skipnl skipempty
syntax match tarnFunction "\u\@<!SGN\u\@!" nextgroup=tarnOperand skipwhite skipnl skipempty
syntax match tarnConstant "\u\@<!\%(BLANK\|NEXT\|QUOTE\)\u\@!"
syntax region tarnString start=+"+ end=+"+

" Statements: a label is a number directly before a statement keyword, where no operand is due.
syntax match tarnStatement "\u\@<!ASK\u\@!"
syntax match tarnStatement "\u\@<!\%(CALL\|TELL\)\u\@!" nextgroup=tarnOperand skipwhite skipnl skipempty
syntax match tarnComeFrom "\u\@<!COME\u\@!"
syntax match tarnComeFrom "\u\@<!FROM\u\@!" nextgroup=tarnOperand skipwhite skipnl skipempty
syntax match tarnLabel "\d\@<!\d\+\ze\_s*\%(ASK\|CALL\|COME\|NOTE\|TELL\)\u\@!"

" NOTE takes the token after it, whatever it is, and then every token up to the next statement
" keyword or label. A string in a comment hides the keywords inside it.
syntax match tarnNote "\u\@<!NOTE\u\@!" nextgroup=tarnCommentFirst skipwhite skipnl skipempty
syntax match tarnCommentFirst contained
      \ +"[^"]*"\|\u\+\|\l\+\|\d\+\|//\|[^[:space:][:upper:][:lower:][:digit:]"]+
      \ nextgroup=tarnComment
syntax match tarnComment contained
      \ +\%("\_[^"]*"\|\_[^"]\)\{-}\ze\%(\d\@<!\d\+\_s*\%(ASK\|CALL\|COME\|NOTE\|TELL\)\u\@!\|\u\@<!\%(ASK\|CALL\|COME\|NOTE\|TELL\)\u\@!\|\%$\)+

highlight default link tarnNote Statement
highlight default link tarnCommentFirst tarnComment
highlight default link tarnComment Comment
highlight default link tarnStatement Statement
highlight default link tarnComeFrom Repeat
highlight default link tarnLabel Label
highlight default link tarnNumber Number
highlight default link tarnOperand Number
highlight default link tarnString String
highlight default link tarnConstant Constant
highlight default link tarnFunction Function
highlight default link tarnOperator Operator
highlight default link tarnParen Delimiter
highlight default link tarnVariable Identifier
highlight default link tarnError Error

let b:current_syntax = 'tarn'

let &cpo = s:cpo_save
unlet s:cpo_save
