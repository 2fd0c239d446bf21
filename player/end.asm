; ---------------------------------------------------------------------------
; the end: text mode, ANSI screen, cursor, empty keyboard buffer

finish:
        call    music_stop              ; the card silent and given back
        call    timer_stop
        mov     ax, 0003h
        int     10h
        mov     byte [gfxmode], 0
        mov     ax, 0B800h
        mov     es, ax
        xor     di, di
        mov     si, ansibuf
        mov     cx, [ansiwords]
        rep     movsw
        mov     dh, [misc + M_CSRLINE]
        cmp     dh, 24
        jbe     .row
        mov     dh, 24
.row:
        xor     dl, dl
        xor     bh, bh
        mov     ah, 02h
        int     10h
.flush:
        mov     ah, [keychk]
        int     16h
        jz      .empty
        mov     ah, [keychk]
        dec     ah                      ; 00h or 10h: read it
        int     16h
        jmp     .flush
.empty:
        mov     bx, [handle]
        mov     ah, 3Eh
        int     21h
        call    restore_break
        mov     ax, 4C00h
        int     21h

; Ctrl-C or Ctrl-Break noticed by DOS: ends the intro as a key does
on_break:
        mov     byte [cs:brkhit], 1
        iret

; disk error: fail the call when DOS allows it (the read then reports the
; error), else ignore it
on_diskerr:
        mov     al, 3
        test    ah, 08h
        jnz     .r
        xor     al, al
.r:
        iret

restore_break:
        mov     ax, 3301h
        mov     dl, [cs:brkstate]
        int     21h
        ret

; mode 13h and the retrace bit need a VGA (or MCGA)
check_vga:
        mov     ax, 1A00h
        int     10h
        cmp     al, 1Ah
        jne     err_vga
        cmp     bl, 7                   ; VGA, monochrome or colour display
        je      .ok
        cmp     bl, 8
        je      .ok
        cmp     bl, 0Bh                 ; MCGA
        je      .ok
        cmp     bl, 0Ch
        jne     err_vga
.ok:
        ret

; ---------------------------------------------------------------------------
; failures: text mode, one line, non-zero exit code

err_open:
        mov     si, msg_open
        mov     al, 1
        jmp     fatal
err_table:
        mov     si, msg_table
        mov     al, 2
        jmp     fatal
err_font:
        mov     si, msg_font
        mov     al, 3
        jmp     fatal
err_text:
        mov     si, msg_text
        mov     al, 4
        jmp     fatal
err_mem:
        mov     si, msg_mem
        mov     al, 5
        jmp     fatal
err_read:
        mov     si, msg_read
        mov     al, 6
        jmp     fatal
err_dump:
        mov     si, msg_dump
        mov     al, 7
        jmp     fatal
err_vga:
        mov     si, msg_vga
        mov     al, 8
        jmp     fatal
err_cpu:
        mov     si, msg_cpu
        mov     al, 9
        ; fall through

fatal:
        mov     [cs:exitcode], al
        mov     ax, cs
        mov     ds, ax
        call    music_stop              ; the card silent and given back
        call    timer_stop
        cmp     byte [gfxmode], 0
        je      .txt
        mov     ax, 0003h
        int     10h
.txt:
        push    si
        mov     si, msg_prefix
        call    eputs
        pop     si
        call    eputs
        mov     si, msg_crlf
        call    eputs
        call    restore_break
        mov     al, [exitcode]
        mov     ah, 4Ch
        int     21h

; SI = text up to a '$' -> standard error, which a redirection of the
; standard output does not take away from the screen
eputs:
        cld
        mov     dx, si
.len:
        lodsb
        cmp     al, '$'
        jne     .len
        mov     cx, si
        sub     cx, dx
        dec     cx
        mov     bx, 2
        mov     ah, 40h
        int     21h
        ret

