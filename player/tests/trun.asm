; trun.asm - test helper TRUN.COM
;
;   TRUN [+ | -LETTERS] OUTFILE PROGRAM [ARGUMENTS]
;
; Clears the text screen (mode 3), runs PROGRAM with ARGUMENTS, and then
; writes to OUTFILE: the text screen (B800:0000, or B000:0000 in mode 7;
; 4000 bytes), the BIOS video mode, cursor row and cursor column of page 0,
; the program's exit code, its termination type, 1 if it could be started
; (0 if not), 1 if keys were left in the keyboard buffer (its head and tail
; pointers differ; 0 if not), DOS's break checking setting after the
; program (INT 21h 3300h), the interrupt mask registers of both PICs
; (ports 21h and A1h) before the program and after it, the number of the
; 16 hardware interrupt vectors (08h-0Fh, 70h-77h) that differ after the
; program from what they were before, and 3 zero bytes: 4016 bytes.
;
;   +   two keys wait in the keyboard buffer when the program starts.
;
; The option letters (one word, in either case, e.g. -CW):
;
;   F   F11, a key of the enhanced keyboard only, waits there.
;   W   a second (18 timer ticks) passes after the program before the
;       file is written (so that a recording of the sound has it).
;
; The other options play the part of DOS's break and critical error
; handling, which DOSBox leaves out, with BREAK=ON: a Ctrl-C waiting in the
; keyboard buffer or a pending Ctrl-Break calls INT 23h at the next INT 21h
; call that DOS checks (functions 01h to 0Ch always, the others while break
; checking is on; INT 21h 33h keeps that setting).  An IRET from INT 23h
; lets the call go on; DOS's own INT 23h, which the program inherits from
; here, ends it with exit code 255.  A critical error calls INT 24h with
; read, data area, fail, retry and ignore allowed: fail gives the caller
; carry and error 83, abort (what DOS's own handler, inherited from here,
; answers for the user who cannot see its question) ends the program with
; exit code 254, retry and ignore let the call go on.
;
;   C   a Ctrl-C (2E03h) waits in the keyboard buffer when the program starts.
;   B   Ctrl-Break is pressed when the program calls INT 21h for the first
;       time in mode 13h: the BIOS empties the keyboard buffer, puts a 0000h
;       key in it and calls INT 1Bh, whose DOS handler marks the break.
;   E   the first read (INT 21h 3Fh) in mode 13h meets a critical error.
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
        je      .keys
        cmp     byte [outname], '-'
        jne     .noopt
        mov     bx, outname + 1
.opt:
        mov     al, [bx]
        inc     bx
        and     al, 0DFh
        jz      .next
        cmp     al, 'F'
        je      .f11
        cmp     al, 'W'
        je      .wait
        mov     [sim], al
        jmp     .opt
.f11:
        mov     byte [keys], 2
        jmp     .opt
.wait:
        mov     byte [waits], 1
        jmp     .opt
.keys:
        mov     byte [keys], 1
.next:
        mov     di, outname
        call    word_
.noopt:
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
        cmp     byte [keys], 1
        je      .xy
        mov     cx, 8500h               ; F11
        mov     ah, 05h
        int     16h
        jmp     .run
.xy:
        mov     cx, 2D78h               ; x
        mov     ah, 05h
        int     16h
        mov     cx, 1579h               ; y
        mov     ah, 05h
        int     16h
.run:
        cmp     byte [sim], 0
        je      .exec
        mov     ax, 3521h
        int     21h
        mov     [old21], bx
        mov     [old21 + 2], es
        mov     ax, 351Bh
        int     21h
        mov     [old1b], bx
        mov     [old1b + 2], es
        push    ds
        pop     es
        mov     dx, dos21
        mov     ax, 2521h
        int     21h
        mov     dx, dos1b
        mov     ax, 251Bh
        int     21h
        mov     dx, dos23
        mov     ax, 2523h
        int     21h
        mov     dx, dos24
        mov     ax, 2524h
        int     21h
        cmp     byte [sim], 'C'
        jne     .exec
        mov     cx, 2E03h               ; Ctrl-C
        mov     ah, 05h
        int     16h
.exec:
        mov     si, irqs
        call    vectors
        in      al, 21h
        mov     [irqinfo], al
        in      al, 0A1h
        mov     [irqinfo + 1], al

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
        pushf
        in      al, 21h
        mov     [irqinfo + 2], al
        in      al, 0A1h
        mov     [irqinfo + 3], al
        mov     si, irqs + 64
        call    vectors
        mov     si, irqs
        mov     di, irqs + 64
        mov     cx, 16
.vec:
        cmpsw
        jne     .changed
        cmpsw
        je      .same
        jmp     .seen
.changed:
        cmpsw
.seen:
        inc     byte [irqinfo + 4]
.same:
        loop    .vec
        mov     byte [active], 0
        mov     ax, 3300h
        int     21h
        mov     [info + 7], dl
        cmp     word [old21 + 2], 0
        je      .unhooked
        push    ds
        lds     dx, [old1b]
        mov     ax, 251Bh
        int     21h
        pop     ds
        push    ds
        lds     dx, [old21]
        mov     ax, 2521h
        int     21h
        pop     ds
.unhooked:
        popf
        jc      .noexec
        mov     byte [info + 5], 1
        mov     ah, 4Dh
        int     21h
        mov     [info + 3], al
        mov     [info + 4], ah
.noexec:
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     bx, [41Ah]
        cmp     bx, [41Ch]
        je      .empty
        mov     byte [cs:info + 6], 1
.empty:
        mov     al, [449h]
        mov     ah, [451h]
        mov     dl, [450h]
        pop     ds
        mov     [info], al
        mov     [info + 1], ah
        mov     [info + 2], dl

        cmp     byte [waits], 0
        je      .nowait
        push    ds
        xor     ax, ax
        mov     ds, ax
        sti
        mov     bx, [46Ch]
.tick:
        mov     ax, [46Ch]
        sub     ax, bx
        cmp     ax, 18
        jb      .tick
        pop     ds
.nowait:
        mov     bx, 0B800h
        cmp     al, 7
        jne     .seg
        mov     bx, 0B000h
.seg:
        mov     [scrseg], bx
        mov     dx, outname
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      fail
        mov     bx, ax
        push    ds
        mov     ds, [scrseg]
        xor     dx, dx
        mov     cx, 4000
        mov     ah, 40h
        int     21h
        pop     ds
        jc      fail
        mov     dx, info
        mov     cx, 16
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

; the 16 hardware interrupt vectors (08h-0Fh, 70h-77h) -> DS:SI
vectors:
        push    ds
        push    ds
        pop     es
        mov     di, si
        xor     ax, ax
        mov     ds, ax
        mov     si, 08h * 4
        mov     cx, 16
        rep     movsw
        mov     si, 70h * 4
        mov     cx, 16
        rep     movsw
        pop     ds
        ret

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

; ---------------------------------------------------------------------------
; DOS's part (options -C, -B, -E)

dos21:
        cmp     ah, 33h
        je      .brk
        cmp     byte [cs:active], 0
        jne     .child
        cmp     ah, 4Bh                 ; the program is started: its calls follow
        jne     .chain
        mov     byte [cs:active], 1
.chain:
        jmp     far [cs:old21]
.brk:
        cmp     al, 1
        ja      .chain
        je      .set
        mov     dl, [cs:brkon]
        iret
.set:
        mov     [cs:brkon], dl
        iret
.child:
        push    ax
        push    bx
        push    ds
        xor     bx, bx
        mov     ds, bx
        cmp     byte [cs:sim], 'B'
        jne     .check
        cmp     byte [449h], 13h
        jne     .check
        mov     byte [cs:sim], 0
        ; the BIOS on Ctrl-Break: keyboard buffer emptied, a 0000h key, INT 1Bh
        mov     bx, [41Ah]
        mov     word [bx + 400h], 0
        add     bx, 2
        cmp     bx, [482h]
        jb      .tail
        mov     bx, [480h]
.tail:
        mov     [41Ch], bx
        int     1Bh
.check:
        cmp     ah, 1
        jb      .nocheck
        cmp     ah, 0Ch
        jbe     .checked
        cmp     byte [cs:brkon], 0
        je      .nocheck
.checked:
        cmp     byte [cs:pending], 0
        jne     .raise
        mov     bx, [41Ah]
        cmp     bx, [41Ch]
        je      .nocheck
        cmp     byte [bx + 400h], 3
        jne     .nocheck
        add     bx, 2                   ; the Ctrl-C is taken out of the buffer
        cmp     bx, [482h]
        jb      .head
        mov     bx, [480h]
.head:
        mov     [41Ah], bx
.raise:
        mov     byte [cs:pending], 0
        pop     ds
        pop     bx
        pop     ax
        int     23h
        jmp     dos21                   ; the call begins again
.nocheck:
        cmp     byte [cs:sim], 'E'
        jne     .go
        cmp     ah, 3Fh
        jne     .go
        cmp     byte [449h], 13h
        jne     .go
        mov     byte [cs:sim], 0
        pop     ds
        pop     bx
        pop     ax
        push    ax
        push    bp
        push    si
        push    di
        mov     ax, 3E02h               ; read, data area, fail/retry/ignore; drive C
        mov     di, 2                   ; drive not ready
        mov     bp, cs
        mov     si, fcb                 ; stands for the device header
        int     24h
        pop     di
        pop     si
        pop     bp
        cmp     al, 2
        je      .abort
        cmp     al, 3
        je      .fail
        pop     ax
        jmp     dos21
.abort:
        pop     ax
        mov     ax, 4CFEh
        jmp     far [cs:old21]
.fail:
        pop     ax
        mov     ax, 83
        push    bp
        mov     bp, sp
        or      word [bp + 6], 1        ; carry in the caller's flags
        pop     bp
        iret
.go:
        pop     ds
        pop     bx
        pop     ax
        jmp     far [cs:old21]

; DOS's INT 1Bh: a break is pending
dos1b:
        mov     byte [cs:pending], 1
        iret

; DOS's INT 23h: the program ends
dos23:
        mov     ax, 4CFFh
        int     21h

; DOS's INT 24h: abort
dos24:
        mov     al, 2
        iret

sim     db      0
active  db      0
brkon   db      1
pending db      0
old21   dd      0
old1b   dd      0
scrseg  dw      0B800h

pblock:
        dw      0                       ; the parent's environment
pb_tail dw      tail, 0
pb_fcb1 dw      fcb, 0
pb_fcb2 dw      fcb, 0

fcb     times 37 db 0
info    db      0, 0, 0, 0, 0, 0, 0, 0
irqinfo db      0, 0, 0, 0, 0, 0, 0, 0
keys    db      0
waits   db      0
irqs    times 128 db 0
save_sp dw      0
save_ss dw      0
outname times 80 db 0
progname times 80 db 0
tail    times 130 db 0
        times 512 db 0
stack_top:
