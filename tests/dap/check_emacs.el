;;; check_emacs.el --- drives tarn-dap with Emacs's dap-mode, in batch  -*- lexical-binding: t -*-
;;
;; Usage: emacs --batch -q -l check_emacs.el TARN-DAP PROGRAM
;; Exits 0 when every check held, 1 at the first that did not, 77 when dap-mode is missing.
;; dap-mode's own commands do what it has commands for (breakpoints with conditions, step,
;; step over, continue, disconnect); the requests it has no command for (label and data
;; breakpoints, step back, variables, evaluate) go through its dap-request, so its own
;; framing and event handling carry all of them.

(require (quote cl-lib))
(unless (require 'dap-mode nil t)
  (princ "dap-mode is not installed\n")
  (kill-emacs 77))
;; dap-mode reads the exception filters from its user interface's settings.
(require 'dap-ui)

(defvar tarn-adapter (expand-file-name (nth 0 command-line-args-left)))
(defvar tarn-program (expand-file-name (nth 1 command-line-args-left)))
(setq command-line-args-left nil)

;; Nothing of the user interface that batch mode has no screen for.
(setq dap-auto-configure-features nil
      dap-ui-mode nil
      lsp-auto-guess-root nil
      dap-breakpoints-file (make-temp-file "tarn-dap-breakpoints"))
(setq inhibit-message t)

;; The set-up the README gives, word for word, with tarn-dap found on the path.
(add-to-list 'exec-path (file-name-directory tarn-adapter))
(setenv "PATH" (concat (file-name-directory tarn-adapter) path-separator (getenv "PATH")))
(dap-register-debug-provider
 "tarn"
 (lambda (conf)
   (plist-put conf :dap-server-path '("tarn-dap"))
   (unless (plist-get conf :program) (plist-put conf :program (buffer-file-name)))
   conf))
(dap-register-debug-template "Tarn :: Run" (list :type "tarn" :request "launch" :name "Tarn"))

(defvar tarn-frames nil "Each frame dap-mode made active, newest first: (line . name).")
(defvar tarn-terminated nil)
(add-hook 'dap-stack-frame-changed-hook
          (lambda (session)
            (when-let ((frame (dap--debug-session-active-frame session)))
              (push (cons (gethash "line" frame) (gethash "name" frame)) tarn-frames))))
(add-hook 'dap-terminated-hook (lambda (_) (setq tarn-terminated t)))

(defun tarn-fail (format-string &rest arguments)
  (princ (concat "FAIL " (apply #'format format-string arguments) "\n"))
  (kill-emacs 1))

(defun tarn-wait (what predicate)
  (let ((deadline (+ (float-time) 20)))
    (while (not (funcall predicate))
      (when (> (float-time) deadline) (tarn-fail "no %s in time" what))
      (accept-process-output nil 0.02))))

(defun tarn-session () (dap--cur-session-or-die))

(defmacro tarn-stops-at (line &rest body)
  "Runs BODY and waits until dap-mode shows the stop it leads to; checks its LINE."
  `(progn
     (setq tarn-frames nil)
     ,@body
     (tarn-wait (format "stop at line %d" ,line) (lambda () tarn-frames))
     (unless (equal (car (car tarn-frames)) ,line)
       (tarn-fail "stopped at %S, not at line %d" (car tarn-frames) ,line))
     (princ (format "ok   line %d: %s\n" ,line (cdr (car tarn-frames))))))

(defun tarn-resumed ()
  "What dap-mode's own step commands do before they send theirs."
  (dap--resume-application (tarn-session)))

(defun tarn-values ()
  "The variables of the current frame, as an alist of name and value."
  (let* ((session (tarn-session))
         (frame (gethash "id" (dap--debug-session-active-frame session)))
         (scopes (gethash "scopes" (dap-request session "scopes" :frameId frame)))
         (reference (gethash "variablesReference" (elt scopes 0))))
    (mapcar (lambda (v) (cons (gethash "name" v) (gethash "value" v)))
            (gethash "variables" (dap-request session "variables" :variablesReference reference)))))

(defun tarn-expect (what actual expected)
  (unless (equal actual expected) (tarn-fail "%s: %S, not %S" what actual expected))
  (princ (format "ok   %s\n" what)))

;; A line breakpoint with a condition, set as a user would, in the buffer.
(find-file tarn-program)
(goto-char (point-min))
(forward-line 8)
(dap-breakpoint-add)
(cl-letf (((symbol-function 'read-string) (lambda (&rest _) "i // 3")))
  (call-interactively #'dap-breakpoint-condition))

(tarn-stops-at 9 (dap-debug (copy-tree (cdr (assoc "Tarn :: Run" dap-debug-template-configurations)))))
(tarn-expect "variables at the conditional breakpoint"
             (list (assoc "i" (tarn-values)) (assoc "sum" (tarn-values)))
             '(("i" . "3") ("sum" . "3")))
(tarn-expect "evaluate"
             (gethash "result" (dap-request (tarn-session) "evaluate" :expression "sum * 100 + i"
                                            :frameId 0 :context "repl"))
             "303")

;; Step, then step over the foot of the loop: over the rest of the loop.
(dap-breakpoint-delete-all)
(tarn-stops-at 10 (dap-step-in (tarn-session)))
(tarn-stops-at 7 (dap-step-in (tarn-session)))
;; Back to the statement that sent control to this COME FROM.
(tarn-stops-at 10 (tarn-resumed) (dap-request (tarn-session) "stepBack" :threadId 1))
(tarn-expect "the frames of the last jumps"
             (mapcar (lambda (frame) (gethash "line" frame))
                     (gethash "stackFrames" (dap-request (tarn-session) "stackTrace" :threadId 1)))
             '(10 10 10 4))
(tarn-stops-at 11 (dap-next (tarn-session)))
(tarn-expect "variables after the loop" (assoc "sum" (tarn-values)) '("sum" . "15"))

;; Back to the label breakpoint's last hit, then a data breakpoint on target.
(dap-request (tarn-session) "setFunctionBreakpoints" :breakpoints (vector (list :name "20")))
(tarn-stops-at 10 (tarn-resumed) (dap-request (tarn-session) "reverseContinue" :threadId 1))
(tarn-expect "variables at the label's last hit" (assoc "i" (tarn-values)) '("i" . "5"))
(dap-request (tarn-session) "setFunctionBreakpoints" :breakpoints [])
(let ((id (gethash "dataId" (dap-request (tarn-session) "dataBreakpointInfo" :name "target"))))
  (dap-request (tarn-session) "setDataBreakpoints" :breakpoints (vector (list :dataId id))))
(tarn-stops-at 14 (dap-continue (tarn-session) 1))

;; The failure stops at the statement that fails.
(dap-request (tarn-session) "setDataBreakpoints" :breakpoints [])
(tarn-stops-at 15 (dap-continue (tarn-session) 1))
(tarn-expect "the failure's statement" (cdr (car tarn-frames)) "CALL 99 target  <- fails here")

(dap-disconnect (tarn-session))
(tarn-wait "end of the session" (lambda () tarn-terminated))
(princ "ok   disconnect\n")
(kill-emacs 0)
