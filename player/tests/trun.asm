; trun.asm - test helper TRUN.COM
;
;   TRUN [+] OUTFILE PROGRAM [ARGUMENTS]
;
; Clears the text screen (mode 3), puts two keys into the keyboard buffer
; when the first word is "+", runs PROGRAM with ARGUMENTS, and then writes
; to OUTFILE: the text screen B800:0000 (4000 bytes), the BIOS video mode,
; cursor row and cursor column of page 0, the program's exit code, its
; termination type, 1 if it could be started (0 if not) and 1 if keys were
; left in the keyboard buffer (0 if not): 4007 bytes.
;
; Build: nasm -f bin -o TRUN.COM trun.asm

        cpu     8086
        bits    16
        org     100h

        cld
        mov     sp, stack_top
        mov     bx, (stack_top - $$ + 100h + 15) / 16
        mov     ah, 4Ah
        int     21h

        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
        mov     di, outname
        call    word_
        cmp     word [outname], '+'
        jne     .nokeys
        mov     byte [keys], 1
        mov     di, outname
        call    word_
.nokeys:
        mov     di, progname
        call    word_
        ; the rest of the line is the program's command tail
        mov     di, tail + 1
        xor     bx, bx
.copy:
        jcxz    .tdone
        lodsb
        dec     cx
        stosb
        inc     bx
        jmp     .copy
.tdone:
        mov     al, 13
        stosb
        mov     [tail], bl

        mov     ax, 0003h
        int     10h
        cmp     byte [keys], 0
        je      .run
        mov     cx, 2D78h               ; x
        mov     ah, 05h
        int     16h
        mov     cx, 1579h               ; y
        mov     ah, 05h
        int     16h
.run:

        mov     [pb_tail + 2], cs
        mov     [pb_fcb1 + 2], cs
        mov     [pb_fcb2 + 2], cs
        mov     [save_sp], sp
        mov     [save_ss], ss
        mov     dx, progname
        mov     bx, pblock
        push    ds
        pop     es
        mov     ax, 4B00h
        int     21h
        cli
        mov     ss, [cs:save_ss]
        mov     sp, [cs:save_sp]
        sti
        push    cs
        pop     ds
        push    cs
        pop     es
        jc      .noexec
        mov     byte [info + 5], 1
        mov     ah, 4Dh
        int     21h
        mov     [info + 3], al
        mov     [info + 4], ah
.noexec:
        mov     ah, 01h
        int     16h
        jz      .empty
        mov     byte [info + 6], 1
.empty:
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     al, [449h]
        mov     ah, [451h]
        mov     dl, [450h]
        pop     ds
        mov     [info], al
        mov     [info + 1], ah
        mov     [info + 2], dl

        mov     dx, outname
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      fail
        mov     bx, ax
        push    ds
        mov     ax, 0B800h
        mov     ds, ax
        xor     dx, dx
        mov     cx, 4000
        mov     ah, 40h
        int     21h
        pop     ds
        jc      fail
        mov     dx, info
        mov     cx, 7
        mov     ah, 40h
        int     21h
        jc      fail
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
fail:
        mov     ax, 4C01h
        int     21h

; next blank-separated word of the command line (DS:SI, CX left) to DI
word_:
.sp:
        jcxz    .end
        cmp     byte [si], ' '
        jne     .w
        inc     si
        dec     cx
        jmp     .sp
.w:
        jcxz    .end
        mov     al, [si]
        cmp     al, ' '
        jbe     .end
        stosb
        inc     si
        dec     cx
        jmp     .w
.end:
        mov     byte [di], 0
        ret

pblock:
        dw      0                       ; the parent's environment
pb_tail dw      tail, 0
pb_fcb1 dw      fcb, 0
pb_fcb2 dw      fcb, 0

fcb     times 37 db 0
info    db      0, 0, 0, 0, 0, 0, 0
keys    db      0
save_sp dw      0
save_ss dw      0
outname times 80 db 0
progname times 80 db 0
tail    times 130 db 0
        times 512 db 0
stack_top:
