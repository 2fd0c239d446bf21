; ---------------------------------------------------------------------------
; test switches: frame timing through PIT channel 2 and the dump file

timer_start:
        in      al, 61h
        and     al, 0FCh
        or      al, 1                   ; gate on, speaker off
        out     61h, al
        mov     al, 0B4h                ; channel 2, lo/hi, mode 2, binary
        out     43h, al
        xor     al, al
        out     42h, al
        out     42h, al
        mov     byte [timeron], 1
        ret

timer_stop:
        cmp     byte [cs:timeron], 0
        je      .ret
        in      al, 61h
        and     al, 0FCh
        out     61h, al
        mov     byte [cs:timeron], 0
.ret:
        ret

readpit:
        mov     al, 80h                 ; latch channel 2
        out     43h, al
        in      al, 42h
        mov     ah, al
        in      al, 42h
        xchg    al, ah
        ret

; the frame period in timer ticks, from two retraces
calibrate:
        call    waitvr
        call    readpit
        mov     bx, ax
        call    waitvr
        call    readpit
        mov     [tframe], ax
        sub     bx, ax
        mov     [period], bx
        ret

; at a retrace: the interval since the last one
stat_frame:
        call    readpit
        mov     bx, [tframe]
        mov     [tframe], ax
        sub     bx, ax
        cmp     bx, [maxint]
        jbe     .m
        mov     [maxint], bx
.m:
        mov     cx, [period]
        jcxz    .ret
        ; frames this interval spanned, rounded, less the one it should be
        mov     ax, cx
        shr     ax, 1
        add     ax, bx
        jnc     .d
        mov     ax, 0FFFFh
.d:
        xor     dx, dx
        div     cx
        dec     ax
        js      .ret
        add     [missed], ax
.ret:
        ret

; before waiting: the work this frame took since its retrace
stat_work:
        call    readpit
        mov     bx, [tframe]
        sub     bx, ax
        cmp     bx, [maxwork]
        jbe     .ret
        mov     [maxwork], bx
.ret:
        ret

; QZDUMP.BIN: frame buffer, colour registers read back, timing
section bss
ndumps          resb 1
        alignb  2
dumps           resw MAX_DUMPS          ; frames of the /D switches
section text

; the /D dumps of this frame, each to QZnnnnnn.BIN (n: the frame)
more_dumps:
        movzx   cx, byte [ndumps]
        jcxz    .ret
        xor     si, si
.d:
        mov     ax, [frame]
        cmp     ax, [dumps + si]
        jne     .n
        push    cx
        push    si
        ; the name's six digits
        mov     di, dumpname2 + 7
        mov     bx, 10
        mov     cx, 6
.dig:
        xor     dx, dx
        div     bx
        add     dl, '0'
        mov     [di], dl
        dec     di
        loop    .dig
        mov     dx, dumpname2
        call    dump_to
        pop     si
        pop     cx
.n:
        add     si, 2
        loop    .d
.ret:
        ret

dump:
        mov     dx, dumpname
dump_to:
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      err_dump
        mov     bx, ax
        push    ds
        mov     ax, 0A000h
        mov     ds, ax
        xor     dx, dx
        mov     cx, 64000
        mov     ah, 40h
        int     21h
        pop     ds
        jc      err_dump
        cmp     ax, cx
        jne     err_dump
        push    ds
        pop     es
        mov     dx, 3C7h
        xor     al, al
        out     dx, al
        mov     dx, 3C9h
        mov     di, dacread
        mov     cx, 768
        rep     insb
        mov     ax, [frame]
        mov     [st_frames], ax
        mov     word [st_magic], 'QZ'
        mov     word [st_magic + 2], 'TM'
        mov     dx, dacread
        mov     cx, 768 + 16
        mov     ah, 40h
        int     21h
        jc      err_dump
        cmp     ax, cx
        jne     err_dump
        mov     ah, 3Eh
        int     21h
        ret

