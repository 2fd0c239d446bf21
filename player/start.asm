; ---------------------------------------------------------------------------
; start-up

start:
        cld
        mov     ax, cs
        mov     ds, ax
        mov     bx, es                  ; PSP
        mov     es, ax
        mov     di, bss_start
        mov     cx, bss_end - bss_start
        xor     al, al
        rep     stosb
        mov     [psp], bx
        mov     word [prowlev], -1      ; the scale rows: made for no level yet
        mov     word [trowlev], -1

        ; Ctrl-C and Ctrl-Break.  DOS's break checking goes off while the
        ; intro runs (function 33h itself is never checked, so a Ctrl-C
        ; already waiting cannot stop us here), and our INT 23h takes a break
        ; that DOS still notices for a key.  A disk error fails the call
        ; instead of asking on a screen that may be in mode 13h.  DOS puts
        ; both vectors back when we end; the break setting is put back by
        ; restore_break on every way out.
        mov     ax, 3300h
        int     21h
        mov     [brkstate], dl
        mov     ax, 3301h
        xor     dl, dl
        int     21h
        mov     dx, on_break
        mov     ax, 2523h
        int     21h
        mov     dx, on_diskerr
        mov     ax, 2524h
        int     21h

        ; a 386 or better (everything up to here runs on any 8086): FLAGS
        ; bits 12-15 stay set on an 8086 and stay clear in real mode on a 286
        pushf
        pop     ax
        and     ah, 0Fh
        push    ax
        popf
        pushf
        pop     ax
        and     ah, 0F0h
        cmp     ah, 0F0h
        je      err_cpu
        or      ah, 0F0h
        push    ax
        popf
        pushf
        pop     ax
        test    ah, 0F0h
        jz      err_cpu

        ; keep only the program's own paragraphs
        mov     es, [psp]
        mov     bx, cs
        sub     bx, [psp]
        add     bx, (STACK_TOP + 15) / 16
        mov     ah, 4Ah
        int     21h
        jc      err_mem

        ; keys: INT 16h 11h/10h where the BIOS knows the enhanced keyboard
        ; (01h/00h drop its own keys, F11, F12, Alt-Esc, ... unseen)
        mov     byte [keychk], 01h
        push    ds
        xor     ax, ax
        mov     ds, ax
        test    byte [496h], 10h
        pop     ds
        jz      .kb
        mov     byte [keychk], 11h
.kb:
        call    parse_tail
        call    open_self
        call    read_table
        call    load_blocks
        call    setup
        call    check_vga
        call    music_start             ; the music takes the memory left

        cmp     byte [testmode], 0
        je      .notimer
        call    timer_start
.notimer:
        ; Mode 13h with the colour registers black: set black while the
        ; text mode is still on, kept through the mode change (INT 10h
        ; 1200h/31h), and left black until the first screen is in place.
        call    dac_black
        mov     ax, 1201h
        mov     bl, 31h
        int     10h
        mov     ax, 0013h
        int     10h
        mov     byte [gfxmode], 1
        mov     ax, 1200h
        mov     bl, 31h
        int     10h
        call    dac_black
        mov     byte [picchg], 1
        cmp     byte [showtext], 0
        je      .nob0
        call    band_geom
        call    compose
.nob0:
        call    blit
        mov     cx, BLANK_FRAMES
.blank:
        push    cx
        call    waitvr
        pop     cx
        loop    .blank

        ; frame 0: the initial levels
        call    build_dac
        call    waitvr
        call    write_dac
        mov     byte [dacdirty], 0
        cmp     byte [testmode], 0
        je      mainloop
        call    calibrate

