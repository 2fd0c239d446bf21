; qz.asm - the intro player stub QZ.EXE
;
; A 16-bit real-mode DOS program.  It is copied to the front of every
; compiled intro; the blocks behind it stay on disk and are read through
; the offset table in the last 256 bytes of its own file.  See
; docs/player.md for what every setting means to this player.
;
; Build: nasm -f bin -o QZ.EXE qz.asm

        cpu     286
        bits    16

STACK_SIZE      equ 1024
PICBYTES        equ 64768           ; 64000 pixels + 768 palette bytes
PICPARAS        equ PICBYTES / 16
HOLD_FRAMES     equ 350             ; frames a picture stays on screen
MISC_SIZE       equ 900
ANSI_MAX        equ 4000            ; 25 rows of 160 bytes

PH_IN           equ 0
PH_SHOW         equ 1
PH_OUT          equ 2
PH_DONE         equ 3

; settings block offsets
M_SCRLSTART     equ 0
M_SCRLEND       equ 2
M_SCRLGRAIN     equ 4
M_SCRLDELAY     equ 5
M_BOUNCETOP     equ 6
M_BOUNCEBOTTOM  equ 7
M_BOUNCEGRAIN   equ 8
M_BOUNCEDELAY   equ 9
M_PALSTART      equ 19
M_PALEND        equ 39
M_PALDELAY      equ 59
M_PALDIR        equ 79
M_FADEIN        equ 99
M_FADEININFO    equ 100
M_FADEOUT       equ 109
M_FADEOUTINFO   equ 110
M_TFADEIN       equ 119
M_TFADEININFO   equ 120
M_TFADEOUT      equ 125
M_TFADEOUTINFO  equ 126
M_FONTPAL       equ 131
M_CSRLINE       equ 899

; offset table entries (byte offsets)
T_BIN           equ 0
T_TEXT          equ 160
T_FONT          equ 164
T_ANSI          equ 248
T_MISC          equ 252

; ---------------------------------------------------------------------------
; MZ header: two paragraphs, no relocations.  The load image is the stub
; alone; everything behind FILE_SIZE stays on disk.

section mz start=0 vstart=0
        db      'MZ'
        dw      FILE_SIZE % 512             ; bytes in last page
        dw      (FILE_SIZE + 511) / 512     ; pages
        dw      0                           ; relocation count
        dw      2                           ; header paragraphs
        dw      EXTRA_PARAS                 ; minimum extra paragraphs
        dw      EXTRA_PARAS                 ; maximum extra paragraphs
        dw      0                           ; SS (relative)
        dw      STACK_TOP                   ; SP
        dw      0                           ; checksum
        dw      start                       ; IP
        dw      0                           ; CS (relative)
        dw      1Ch                         ; relocation table offset
        dw      0                           ; overlay
        times   32 - ($ - $$) db 0

section text follows=mz vstart=0
image_start:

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

        cmp     byte [testmode], 0
        je      .notimer
        call    timer_start
.notimer:
        mov     ax, 0013h
        int     10h
        mov     byte [gfxmode], 1

        ; frame 0: the initial levels, the first picture, the scroller
        call    build_dac
        call    waitvr
        call    write_dac
        mov     byte [picchg], 1
        cmp     byte [showtext], 0
        je      .nob0
        call    compose
.nob0:
        call    blit
        cmp     byte [testmode], 0
        je      mainloop
        call    calibrate

; ---------------------------------------------------------------------------
; one pass a frame

mainloop:
        cmp     byte [exiting], 0
        je      .go
        cmp     byte [pph], PH_DONE
        jne     .go
        cmp     byte [tph], PH_DONE
        je      finish
.go:
        mov     byte [banddirty], 0
        call    advance
        inc     word [frame]
        cmp     byte [showtext], 0
        je      .nocomp
        cmp     byte [banddirty], 0
        je      .nocomp
        call    compose
.nocomp:
        cmp     byte [dacdirty], 0
        je      .nodac
        call    build_dac
.nodac:
        cmp     byte [testmode], 0
        je      .w
        call    stat_work
.w:
        call    waitvr
        cmp     byte [testmode], 0
        je      .nostat
        call    stat_frame
.nostat:
        cmp     byte [dacdirty], 0
        je      .nodac2
        call    write_dac
        mov     byte [dacdirty], 0
.nodac2:
        cmp     byte [picchg], 0
        jne     .doblit
        cmp     byte [banddirty], 0
        je      .noblit
.doblit:
        call    blit
.noblit:
        cmp     byte [testmode], 0
        je      .key
        mov     ax, [frame]
        cmp     ax, [dumpn]
        jne     .nodump
        call    dump
        call    start_exit
.nodump:
        mov     ax, [frame]
        cmp     ax, [keyn]
        jne     .key
        call    start_exit
.key:
        cmp     byte [brkhit], 0
        jne     .stop
        mov     ah, [keychk]
        int     16h
        jz      mainloop
.stop:
        call    start_exit
        jmp     mainloop

; ---------------------------------------------------------------------------
; the end: text mode, ANSI screen, cursor, empty keyboard buffer

finish:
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
        ; fall through

fatal:
        mov     [cs:exitcode], al
        mov     ax, cs
        mov     ds, ax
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

; ---------------------------------------------------------------------------
; command tail: /T:n dumps after frame n and leaves, /K:n leaves after
; frame n as if a key were pressed; both may be given

parse_tail:
        push    ds
        mov     ds, [psp]
        mov     si, 81h
        xor     ch, ch
        mov     cl, [80h]
.next:
        jcxz    .done
        lodsb
        dec     cx
        cmp     al, '/'
        jne     .next
        jcxz    .done
        lodsb
        dec     cx
        and     al, 0DFh
        cmp     al, 'T'
        je      .sw
        cmp     al, 'K'
        jne     .next
.sw:
        mov     byte [cs:testmode], 1
        mov     bp, ax                  ; the switch letter
        jcxz    .num
        cmp     byte [si], ':'
        jne     .num
        inc     si
        dec     cx
.num:
        xor     bx, bx
.dig:
        jcxz    .setn
        mov     al, [si]
        sub     al, '0'
        cmp     al, 9
        ja      .setn
        inc     si
        dec     cx
        xor     ah, ah
        push    ax
        mov     ax, 10
        mul     bx
        pop     bx
        add     bx, ax
        jmp     .dig
.setn:
        test    bx, bx
        jnz     .store
        inc     bx
.store:
        mov     ax, bp
        cmp     al, 'T'
        jne     .k
        mov     [cs:dumpn], bx
        jmp     .next
.k:
        mov     [cs:keyn], bx
        jmp     .next
.done:
        pop     ds
        ret

; ---------------------------------------------------------------------------
; own file: the program path behind the environment strings (DOS 3+)

open_self:
        mov     ah, 30h
        int     21h
        cmp     al, 3
        jb      err_open
        mov     es, [psp]
        mov     ax, [es:2Ch]
        test    ax, ax
        jz      err_open
        mov     es, ax
        xor     di, di
        cmp     byte [es:0], 0          ; empty environment
        je      .count
.scan:
        cmp     word [es:di], 0
        je      .end
        inc     di
        cmp     di, 32760
        jae     err_open
        jmp     .scan
.end:
        inc     di
.count:
        inc     di                      ; di -> string count word
        cmp     word [es:di], 1
        jb      err_open
        add     di, 2
        mov     dx, di
        push    ds
        push    es
        pop     ds
        mov     ax, 3D00h
        int     21h
        pop     ds
        jc      err_open
        mov     [handle], ax
        ret

; ---------------------------------------------------------------------------
; file helpers

; seek to DX:AX
seek:
        push    bx
        push    cx
        mov     cx, dx
        mov     dx, ax
        mov     bx, [handle]
        mov     ax, 4200h
        int     21h
        pop     cx
        pop     bx
        jc      err_read
        ret

; read CX bytes to AX:DX; any short read is a failure
readfar:
        push    bx
        push    cx
        push    ds
        mov     bx, [handle]
        mov     ds, ax
        mov     ah, 3Fh
        int     21h
        pop     ds
        pop     cx
        pop     bx
        jc      err_read
        cmp     ax, cx
        jne     err_read
        ret

; read CX bytes at DX:AX into DS:DI
readat:
        push    cx
        call    seek
        pop     cx
        mov     dx, di
        mov     ax, ds
        jmp     readfar

; Is the block at DX:AX with length CX:BX inside the data part of the file
; (behind the stub, before the table)?  CF set if not.
chkblock:
        push    si
        push    di
        test    dx, dx
        jnz     .lo
        cmp     ax, FILE_SIZE
        jb      .bad
.lo:
        mov     si, [tpos]
        mov     di, [tpos + 2]
        sub     si, ax
        sbb     di, dx
        jc      .bad
        sub     si, bx
        sbb     di, cx
        jc      .bad
        pop     di
        pop     si
        clc
        ret
.bad:
        pop     di
        pop     si
        stc
        ret

; ---------------------------------------------------------------------------
; offset table and block positions

read_table:
        mov     bx, [handle]
        mov     ax, 4202h
        xor     cx, cx
        xor     dx, dx
        int     21h
        jc      err_read
        sub     ax, 256
        sbb     dx, 0
        jc      err_table
        mov     [tpos], ax
        mov     [tpos + 2], dx
        test    dx, dx
        jnz     .big
        cmp     ax, FILE_SIZE
        jb      err_table
.big:
        mov     di, offs
        mov     cx, 256
        call    readat

        ; settings block
        mov     ax, [offs + T_MISC]
        mov     dx, [offs + T_MISC + 2]
        xor     cx, cx
        mov     bx, MISC_SIZE
        call    chkblock
        jc      err_table
        ; text block: the count first
        mov     ax, [offs + T_TEXT]
        mov     dx, [offs + T_TEXT + 2]
        mov     bx, 2
        call    chkblock
        jc      err_table
        ; font block: the cell size first
        mov     ax, [offs + T_FONT]
        mov     dx, [offs + T_FONT + 2]
        call    chkblock
        jc      err_table
        ; ANSI screen block: from its entry up to the text block
        mov     ax, [offs + T_ANSI]
        mov     dx, [offs + T_ANSI + 2]
        xor     bx, bx
        call    chkblock
        jc      err_table
        mov     bx, [offs + T_TEXT]
        mov     cx, [offs + T_TEXT + 2]
        sub     bx, ax
        sbb     cx, dx
        jc      err_table
        ; bx = ANSI length low word (cx high); keep whole rows up to 25
        test    cx, cx
        jnz     .full
        cmp     bx, ANSI_MAX
        jbe     .rows
.full:
        mov     bx, ANSI_MAX
.rows:
        mov     ax, bx
        xor     dx, dx
        mov     cx, 160
        div     cx
        mul     cx
        mov     [ansibytes], ax
        shr     ax, 1
        mov     [ansiwords], ax

        ; background picture blocks
        xor     si, si
.pic:
        mov     ax, [offs + T_BIN + si]
        mov     dx, [offs + T_BIN + si + 2]
        mov     bx, ax
        or      bx, dx
        jz      .nopic
        xor     cx, cx
        mov     bx, PICBYTES
        call    chkblock
        jc      err_table
        inc     byte [npict]
.nopic:
        add     si, 4
        cmp     si, 80
        jb      .pic
        ret

; ---------------------------------------------------------------------------
; read the settings, text, font and ANSI blocks; allocate the buffers

load_blocks:
        mov     ax, [offs + T_MISC]
        mov     dx, [offs + T_MISC + 2]
        mov     di, misc
        mov     cx, MISC_SIZE
        call    readat

        ; text
        mov     ax, [offs + T_TEXT]
        mov     dx, [offs + T_TEXT + 2]
        mov     di, textn
        mov     cx, 2
        call    readat
        mov     ax, [offs + T_TEXT]
        mov     dx, [offs + T_TEXT + 2]
        mov     bx, [textn]
        xor     cx, cx
        add     bx, 2
        adc     cx, 0
        call    chkblock
        jc      err_text

        ; font cell size
        mov     ax, [offs + T_FONT]
        mov     dx, [offs + T_FONT + 2]
        mov     di, fontw
        mov     cx, 2
        call    readat
        xor     ax, ax
        mov     al, [fontw]
        mov     [fw], ax
        mov     al, [fonth]
        mov     [fh], ax
        cmp     ax, 200
        ja      err_font
        mul     word [fw]               ; w*h < 65536
        mov     [wh], ax
        mov     cx, 95
        mul     cx
        mov     [fsize], ax
        mov     [fsize + 2], dx
        mov     bx, ax
        mov     cx, dx
        add     bx, 2
        adc     cx, 0
        mov     ax, [offs + T_FONT]
        mov     dx, [offs + T_FONT + 2]
        call    chkblock
        jc      err_font

        ; buffers
        mov     bx, PICPARAS
        call    alloc
        mov     [picseg], ax
        mov     es, ax                  ; no picture yet: black
        xor     di, di
        mov     cx, PICBYTES / 2
        xor     ax, ax
        rep     stosw

        cmp     word [wh], 0
        je      .nofont
        mov     ax, [fh]
        mov     cx, 20
        mul     cx
        mov     bx, ax
        call    alloc
        mov     [bandseg], ax
        ; font cells: (95*w*h + 15) / 16 paragraphs
        mov     ax, [fsize]
        mov     dx, [fsize + 2]
        call    allocbytes
        mov     [fontseg], ax
        call    read_font
        call    make_runs
.nofont:
        mov     bx, [textn]
        test    bx, bx
        jz      .notext
        mov     cl, 4
        shr     bx, cl
        inc     bx
        call    alloc
        mov     [textseg], ax
        mov     ax, [offs + T_TEXT]
        mov     dx, [offs + T_TEXT + 2]
        add     ax, 2
        adc     dx, 0
        call    seek
        mov     ax, [textseg]
        xor     dx, dx
        mov     cx, [textn]
        call    readfar
.notext:
        ; ANSI screen rows
        mov     cx, [ansibytes]
        jcxz    .noansi
        mov     ax, [offs + T_ANSI]
        mov     dx, [offs + T_ANSI + 2]
        mov     di, ansibuf
        call    readat
.noansi:
        ret

; BX paragraphs -> AX segment
alloc:
        mov     ah, 48h
        int     21h
        jc      err_mem
        ret

; DX:AX bytes, rounded up to whole paragraphs, allocated; AX = the segment
allocbytes:
        add     ax, 15
        adc     dx, 0
        mov     cx, 4
.sh:
        shr     dx, 1
        rcr     ax, 1
        loop    .sh
        test    dx, dx
        jnz     err_mem
        mov     bx, ax
        jmp     alloc

; the 95 glyph cells, in pieces of 32 KB; then the cell pointers and the
; set of colours the cells use
read_font:
        mov     ax, [offs + T_FONT]
        mov     dx, [offs + T_FONT + 2]
        add     ax, 2
        adc     dx, 0
        call    seek
        mov     si, [fsize]
        mov     di, [fsize + 2]
        mov     bx, [fontseg]
.piece:
        mov     cx, 32768
        test    di, di
        jnz     .rd
        cmp     si, cx
        jae     .rd
        mov     cx, si
        jcxz    .read_done
.rd:
        mov     ax, bx
        xor     dx, dx
        call    readfar
        sub     si, cx
        sbb     di, 0
        add     bx, 2048
        mov     ax, si
        or      ax, di
        jnz     .piece
.read_done:
        ; cell k at linear k*w*h from the start of the buffer
        xor     bx, bx                  ; k
        mov     di, gptr
.cell:
        mov     ax, [wh]
        mul     bx
        mov     si, ax
        and     si, 15
        mov     cx, 4
.norm:
        shr     dx, 1
        rcr     ax, 1
        loop    .norm
        add     ax, [fontseg]
        mov     [di], si
        mov     [di + 2], ax
        add     di, 4
        inc     bx
        cmp     bx, 95
        jb      .cell

        ; colours used by the cells
        mov     di, gptr
        mov     bx, 95
.used:
        push    ds
        mov     cx, [wh]
        mov     si, [di]
        mov     ds, [di + 2]
.ub:
        lodsb
        xor     ah, ah
        xchg    ax, bx
        mov     byte [cs:fontused + bx], 1
        xchg    ax, bx
        loop    .ub
        pop     ds
        add     di, 4
        dec     bx
        jnz     .used
        mov     byte [fontused], 0      ; colour 0 is transparent
        ret

; The cells as opaque runs: for each row, records of start column, length
; and the run's pixels, then 0FFh.  Counted first, then written; the cells
; themselves are not kept.
make_runs:
        mov     byte [rwrite], 0
        call    runs_pass
        mov     ax, [rlen]
        mov     dx, [rlen + 2]
        call    allocbytes
        mov     [runseg], ax
        mov     byte [rwrite], 1
        call    runs_pass
        mov     es, [fontseg]
        mov     ah, 49h
        int     21h
        ret

; one pass over the 95 cells; rlen = bytes of run data so far
runs_pass:
        mov     word [rlen], 0
        mov     word [rlen + 2], 0
        xor     bx, bx
.cell:
        push    bx
        ; the cell's run data starts at linear rlen in the run buffer
        mov     ax, [rlen]
        mov     dx, [rlen + 2]
        mov     di, ax
        and     di, 15
        mov     cx, 4
.norm:
        shr     dx, 1
        rcr     ax, 1
        loop    .norm
        add     ax, [runseg]
        shl     bx, 2
        mov     [rptr + bx], di
        mov     [rptr + bx + 2], ax
        mov     es, ax
        mov     si, [gptr + bx]
        push    ds
        mov     ds, [gptr + bx + 2]
        call    cell_runs
        pop     ds
        add     [rlen], cx
        adc     word [rlen + 2], 0
        pop     bx
        inc     bx
        cmp     bx, 95
        jb      .cell
        ret

; DS:SI = a cell -> CX = bytes of its runs, written to ES:DI when rwrite
cell_runs:
        xor     bp, bp
        mov     dx, [cs:fh]
.row:
        xor     bx, bx
.scan:
        cmp     bx, [cs:fw]
        jae     .eor
        cmp     byte [si + bx], 0
        jne     .run
        inc     bx
        jmp     .scan
.run:
        mov     ax, bx
.len:
        inc     bx
        cmp     bx, [cs:fw]
        jae     .end
        cmp     byte [si + bx], 0
        jne     .len
.end:
        mov     cx, bx
        sub     cx, ax
        add     bp, cx
        jc      err_mem
        add     bp, 2
        jc      err_mem
        cmp     byte [cs:rwrite], 0
        je      .scan
        stosb
        xchg    ax, cx
        stosb
        xchg    ax, cx
        push    si
        add     si, ax
        rep     movsb
        pop     si
        jmp     .scan
.eor:
        inc     bp
        jz      err_mem
        cmp     byte [cs:rwrite], 0
        je      .nr
        mov     al, 0FFh
        stosb
.nr:
        add     si, [cs:fw]
        dec     dx
        jnz     .row
        mov     cx, bp
        ret

; ---------------------------------------------------------------------------
; settings into player state

setup:
        ; scroller window
        mov     ax, [misc + M_SCRLSTART]
        mov     bx, [misc + M_SCRLEND]
        cmp     bx, 319
        jbe     .e
        mov     bx, 319
.e:
        cmp     ax, bx
        ja      .hidden
        mov     [xs], ax
        sub     bx, ax
        inc     bx
        mov     [ww], bx
        add     ax, bx
        mov     [xlim], ax
        cmp     word [wh], 0
        je      .hidden
        cmp     word [textn], 0
        je      .hidden
        mov     byte [showtext], 1
        ; loop length: window width plus the text's pixel width
        mov     ax, [textn]
        mul     word [fw]
        add     ax, [ww]
        adc     dx, 0
        mov     [total], ax
        mov     [total + 2], dx
.hidden:
        ; bounce range, sorted and kept on the screen
        xor     ax, ax
        xor     bx, bx
        mov     al, [misc + M_BOUNCETOP]
        mov     bl, [misc + M_BOUNCEBOTTOM]
        cmp     ax, bx
        jbe     .sorted
        xchg    ax, bx
.sorted:
        mov     cx, 200
        sub     cx, [fh]
        cmp     bx, cx
        jbe     .b1
        mov     bx, cx
.b1:
        cmp     ax, cx
        jbe     .b2
        mov     ax, cx
.b2:
        mov     [blo], ax
        mov     [bhi], bx
        mov     [ypos], ax
        mov     [oldy], ax

        ; palette cycles: on when start < end and the direction is 0 or 1
        xor     bx, bx
.cyc:
        mov     al, [misc + M_PALSTART + bx]
        cmp     al, [misc + M_PALEND + bx]
        jae     .off
        cmp     byte [misc + M_PALDIR + bx], 1
        ja      .off
        mov     byte [cycon + bx], 1
.off:
        inc     bx
        cmp     bx, 20
        jb      .cyc

        ; fades: type 1 is a palette fade, every other type pops
        mov     al, [misc + M_FADEIN]
        mov     [pin_type], al
        mov     al, [misc + M_FADEOUT]
        mov     [pout_type], al
        mov     al, [misc + M_TFADEIN]
        mov     [tin_type], al
        mov     al, [misc + M_TFADEOUT]
        mov     [tout_type], al
        cmp     byte [showtext], 0      ; no scroller: no text fades
        jne     .tf
        mov     byte [tin_type], 0
        mov     byte [tout_type], 0
.tf:
        mov     al, [misc + M_FADEININFO + 1]
        call    grain
        mov     [pin_grain], al
        mov     al, [misc + M_FADEOUTINFO + 1]
        call    grain
        mov     [pout_grain], al
        ; direction: a fade-in "D" comes down from white, a fade-out "U"
        ; goes up to white; anything else fades through black
        mov     al, [misc + M_FADEININFO + 2]
        mov     ah, 'D'
        call    isdir
        mov     [pin_white], al
        mov     al, [misc + M_FADEOUTINFO + 2]
        mov     ah, 'U'
        call    isdir
        mov     [pout_white], al
        mov     al, [misc + M_TFADEININFO + 1]
        mov     ah, 'D'
        call    isdir
        mov     [tin_white], al
        mov     al, [misc + M_TFADEOUTINFO + 1]
        mov     ah, 'U'
        call    isdir
        mov     [tout_white], al

        ; first filled slot
        mov     byte [curpic], 19
        cmp     byte [npict], 0
        je      .nopic
        call    next_picture
        jmp     .levels
.nopic:
        call    build_base
.levels:
        ; initial fade levels (frame 0)
        mov     al, [pin_white]
        mov     [pwhite], al
        mov     byte [pph], PH_IN
        cmp     byte [pin_type], 1
        je      .pfade
        mov     byte [plev], 64
        mov     byte [pph], PH_SHOW
.pfade:
        mov     al, [tin_white]
        mov     [twhite], al
        mov     byte [tph], PH_IN
        cmp     byte [tin_type], 1
        je      .tfade
        mov     byte [tlev], 64
        mov     byte [tph], PH_SHOW
.tfade:
        mov     byte [dacdirty], 1
        ret

grain:
        test    al, al
        jnz     .ok
        inc     al
.ok:
        ret

; AL = direction character, AH = the letter that means white -> AL = 0/1
isdir:
        and     al, 0DFh
        cmp     al, ah
        mov     al, 0
        jne     .no
        inc     al
.no:
        ret

; ---------------------------------------------------------------------------
; pictures

; the next filled slot after curpic, read into the picture buffer
next_picture:
        xor     bx, bx
        mov     bl, [curpic]
.find:
        inc     bx
        cmp     bx, 20
        jb      .t
        xor     bx, bx
.t:
        mov     si, bx
        shl     si, 2
        mov     ax, [offs + T_BIN + si]
        or      ax, [offs + T_BIN + si + 2]
        jz      .find
        mov     [curpic], bl
        mov     ax, [offs + T_BIN + si]
        mov     dx, [offs + T_BIN + si + 2]
        call    seek
        mov     ax, [picseg]
        xor     dx, dx
        mov     cx, PICBYTES
        call    readfar
        mov     byte [picchg], 1
        mov     byte [banddirty], 1
        ; fall through

; base palette: font colours from fontpal, the rest from the picture
build_base:
        push    ds
        pop     es
        mov     di, work
        xor     bx, bx
        mov     si, 64000
.c:
        cmp     byte [fontused + bx], 0
        je      .pic
        mov     ax, bx
        mov     cx, 3
        mul     cx
        push    si
        mov     si, misc + M_FONTPAL
        add     si, ax
        mov     cx, 3
.f:
        lodsb
        and     al, 63
        stosb
        loop    .f
        pop     si
        add     si, 3
        jmp     .n
.pic:
        push    ds
        mov     ds, [picseg]
        mov     cx, 3
.p:
        lodsb
        shr     al, 2
        stosb
        loop    .p
        pop     ds
.n:
        inc     bx
        cmp     bx, 256
        jb      .c
        mov     byte [dacdirty], 1
        ret

; ---------------------------------------------------------------------------
; state of the next frame

advance:
        cmp     byte [showtext], 0
        je      .cycles
        ; scroller
        mov     si, scnt
        mov     al, [misc + M_SCRLDELAY]
        call    tick
        jnc     .bounce
        xor     ax, ax
        mov     al, [misc + M_SCRLGRAIN]
        test    ax, ax
        jz      .bounce
        add     [ppos], ax
        adc     word [ppos + 2], 0
.wrap:
        mov     ax, [ppos]
        mov     dx, [ppos + 2]
        sub     ax, [total]
        sbb     dx, [total + 2]
        jc      .moved
        mov     [ppos], ax
        mov     [ppos + 2], dx
        jmp     .wrap
.moved:
        mov     byte [banddirty], 1
.bounce:
        mov     si, bcnt
        mov     al, [misc + M_BOUNCEDELAY]
        call    tick
        jnc     .cycles
        xor     ax, ax
        mov     al, [misc + M_BOUNCEGRAIN]
        test    ax, ax
        jz      .cycles
        mov     bx, [ypos]
        cmp     byte [bup], 0
        jne     .up
        add     bx, ax
        cmp     bx, [bhi]
        jb      .sety
        mov     bx, [bhi]
        mov     byte [bup], 1
        jmp     .sety
.up:
        sub     bx, ax
        jc      .top
        cmp     bx, [blo]
        ja      .sety
.top:
        mov     bx, [blo]
        mov     byte [bup], 0
.sety:
        cmp     bx, [ypos]
        je      .cycles
        mov     [ypos], bx
        mov     byte [banddirty], 1

.cycles:
        xor     bx, bx
.cy:
        cmp     byte [cycon + bx], 0
        je      .cn
        lea     si, [ccnt + bx]
        mov     al, [misc + M_PALDELAY + bx]
        call    tick
        jnc     .cn
        call    rotate
        mov     byte [dacdirty], 1
.cn:
        inc     bx
        cmp     bx, 20
        jb      .cy
        call    picphase
        jmp     textphase

; SI = frame counter of an effect, AL = its delay: CF set on the frames
; the effect moves, every (delay + 1)-th frame
tick:
        cmp     [si], al
        jae     .fire
        inc     byte [si]
        clc
        ret
.fire:
        mov     byte [si], 0
        stc
        ret

; rotate the colours of cycle BX by one place
rotate:
        push    bx
        push    ds
        pop     es
        xor     ax, ax
        mov     al, [misc + M_PALSTART + bx]
        mov     cx, 3
        mul     cx
        add     ax, work
        mov     si, ax                  ; start entry
        xor     ax, ax
        mov     al, [misc + M_PALEND + bx]
        mov     cx, 3
        mul     cx
        add     ax, work
        mov     di, ax                  ; end entry
        mov     cx, di
        sub     cx, si                  ; bytes to move
        cmp     byte [misc + M_PALDIR + bx], 0
        jne     .down
        ; up: every colour moves to the next higher index, the end one
        ; comes round to the start
        mov     al, [di]
        mov     ah, [di + 1]
        mov     dl, [di + 2]
        push    si
        lea     si, [di - 1]
        add     di, 2
        std
        rep     movsb
        cld
        pop     si
        mov     [si], al
        mov     [si + 1], ah
        mov     [si + 2], dl
        pop     bx
        ret
.down:
        mov     al, [si]
        mov     ah, [si + 1]
        mov     dl, [si + 2]
        push    di
        mov     di, si
        add     si, 3
        rep     movsb
        pop     di
        mov     [di], al
        mov     [di + 1], ah
        mov     [di + 2], dl
        pop     bx
        ret

; picture fade phases and the picture rhythm
picphase:
        mov     al, [pph]
        cmp     al, PH_IN
        je      .in
        cmp     al, PH_SHOW
        je      .show
        cmp     al, PH_OUT
        je      .out
        ret
.in:
        mov     byte [dacdirty], 1
        cmp     byte [pin_type], 1
        jne     .inpop
        mov     si, ptick
        mov     al, [misc + M_FADEININFO]
        call    tick
        jnc     .ret
        mov     al, [plev]
        add     al, [pin_grain]
        jc      .inpop
        cmp     al, 64
        jae     .inpop
        mov     [plev], al
        ret
.inpop:
        mov     byte [plev], 64
        mov     byte [pph], PH_SHOW
        mov     word [ptimer], 0
        ret
.show:
        cmp     byte [npict], 1
        jbe     .ret
        inc     word [ptimer]
        cmp     word [ptimer], HOLD_FRAMES
        jb      .ret
        call    pic_out
        cmp     byte [pout_type], 1
        je      .ret
        jmp     picphase
.out:
        mov     byte [dacdirty], 1
        cmp     byte [pout_type], 1
        jne     .zero
        mov     si, ptick
        mov     al, [misc + M_FADEOUTINFO]
        call    tick
        jnc     .ret
        mov     al, [plev]
        sub     al, [pout_grain]
        jbe     .zero
        mov     [plev], al
        ret
.zero:
        mov     byte [plev], 0
        cmp     byte [exiting], 0
        je      .swap
        mov     byte [pph], PH_DONE
        ret
.swap:
        call    next_picture
        mov     byte [pph], PH_IN
        mov     byte [ptick], 0
        mov     al, [pin_white]
        mov     [pwhite], al
        cmp     byte [pin_type], 1
        je      .ret
        jmp     picphase
.ret:
        ret

pic_out:
        mov     byte [pph], PH_OUT
        mov     byte [ptick], 0
        mov     al, [pout_white]
        mov     [pwhite], al
        ret

; text fade phases: in at the start, out at the end
textphase:
        mov     al, [tph]
        cmp     al, PH_IN
        je      .in
        cmp     al, PH_OUT
        je      .out
        ret
.in:
        mov     byte [dacdirty], 1
        cmp     byte [tin_type], 1
        jne     .inpop
        mov     si, ttick
        mov     al, [misc + M_TFADEININFO]
        call    tick
        jnc     .ret
        inc     byte [tlev]
        cmp     byte [tlev], 64
        jb      .ret
.inpop:
        mov     byte [tlev], 64
        mov     byte [tph], PH_SHOW
        ret
.out:
        mov     byte [dacdirty], 1
        cmp     byte [tout_type], 1
        jne     .zero
        mov     si, ttick
        mov     al, [misc + M_TFADEOUTINFO]
        call    tick
        jnc     .ret
        cmp     byte [tlev], 0
        je      .zero
        dec     byte [tlev]
        jnz     .ret
.zero:
        mov     byte [tlev], 0
        mov     byte [tph], PH_DONE
.ret:
        ret

; a key (or the test switch): both fade-outs begin with the next frame
start_exit:
        cmp     byte [exiting], 0
        jne     .ret
        mov     byte [exiting], 1
        cmp     byte [pph], PH_DONE
        je      .t
        call    pic_out
.t:
        cmp     byte [tph], PH_DONE
        je      .ret
        mov     byte [tph], PH_OUT
        mov     byte [ttick], 0
        mov     al, [tout_white]
        mov     [twhite], al
.ret:
        ret

; ---------------------------------------------------------------------------
; colour registers

; dacbuf = work palette at the fade levels: font colours at the text
; level, the others at the picture level, through one 64-entry scale row
; for each
build_dac:
        push    ds
        pop     es
        mov     si, work
        mov     di, dacbuf
        mov     al, [plev]
        and     al, [tlev]
        cmp     al, 64
        jne     .fade
        mov     cx, 384
        rep     movsw
        ret
.fade:
        mov     di, prow
        mov     dl, [plev]
        mov     dh, [pwhite]
        call    scale_row
        mov     di, trow
        mov     dl, [tlev]
        mov     dh, [twhite]
        call    scale_row
        mov     di, dacbuf
        xor     bp, bp
.c:
        mov     bx, prow
        cmp     byte [fontused + bp], 0
        je      .p
        mov     bx, trow
.p:
        lodsb
        xlatb
        stosb
        lodsb
        xlatb
        stosb
        lodsb
        xlatb
        stosb
        inc     bp
        cmp     bp, 256
        jb      .c
        ret

; ES:DI = 64 values v scaled to level DL (0..64): toward black, or toward
; white when DH is not 0
scale_row:
        xor     bx, bx
.v:
        mov     al, bl
        test    dh, dh
        jz      .mul
        neg     al
        add     al, 63
.mul:
        mul     dl
        shr     ax, 6
        test    dh, dh
        jz      .st
        neg     al
        add     al, 63
.st:
        stosb
        inc     bx
        cmp     bx, 64
        jb      .v
        ret

write_dac:
        mov     dx, 3C8h
        xor     al, al
        out     dx, al
        inc     dx
        mov     si, dacbuf
        mov     cx, 768
        rep     outsb
        ret

waitvr:
        mov     dx, 3DAh
.a:
        in      al, dx
        test    al, 8
        jnz     .a
.b:
        in      al, dx
        test    al, 8
        jz      .b
        ret

; ---------------------------------------------------------------------------
; drawing

; DS:SI -> ES:DI, BX rows of CX bytes, both 320 bytes a row
copyrect:
        test    bx, bx
        jz      .done
.row:
        push    cx
        push    si
        push    di
        shr     cx, 1
        rep     movsw
        adc     cx, cx
        rep     movsb
        pop     di
        pop     si
        pop     cx
        add     si, 320
        add     di, 320
        dec     bx
        jnz     .row
.done:
        ret

; band buffer = the picture's rows under the scroller, then the glyphs
compose:
        mov     ax, [ypos]
        mov     cx, 320
        mul     cx
        add     ax, [xs]
        mov     si, ax
        mov     di, [xs]
        mov     bx, [fh]
        mov     cx, [ww]
        mov     es, [bandseg]
        push    ds
        mov     ds, [picseg]
        call    copyrect
        pop     ds
        ; first visible text column
        mov     es, [bandseg]
        mov     ax, [ppos]
        mov     dx, [ppos + 2]
        test    dx, dx
        jnz     .inside
        cmp     ax, [ww]
        jae     .inside
        mov     bx, [xlim]              ; text still coming in from the right
        sub     bx, ax
        xor     si, si
        xor     cx, cx
        jmp     .loop
.inside:
        sub     ax, [ww]
        sbb     dx, 0
        div     word [fw]
        mov     si, ax
        mov     cx, dx
        mov     bx, [xs]
.loop:                                  ; bx = column, si = char, cx = cell column
        mov     ax, [xlim]
        cmp     bx, ax
        jae     .done
        cmp     si, [textn]
        jae     .done
        mov     dx, [fw]
        sub     dx, cx
        sub     ax, bx
        cmp     dx, ax
        jbe     .cols
        mov     dx, ax
.cols:
        push    ds
        mov     ds, [textseg]
        mov     al, [si]
        pop     ds
        sub     al, 32
        cmp     al, 94
        ja      .skip
        call    glyph
.skip:
        add     bx, dx
        inc     si
        xor     cx, cx
        jmp     .loop
.done:
        ret

; glyph AL, cell columns CX .. CX+DX-1, at band column BX, drawn from its
; opaque runs
glyph:
        push    bx
        push    si
        push    dx
        push    bp
        push    ds
        xor     ah, ah
        shl     ax, 2
        mov     di, ax
        mov     bp, [fh]
        mov     si, [rptr + di]
        mov     ds, [rptr + di + 2]
        mov     di, bx
        xor     ax, ax
        test    cx, cx
        jnz     .clip
        cmp     dx, [cs:fw]
        jne     .clip
        ; whole cell: each run straight in
.frow:
        lodsb
        cmp     al, 0FFh
        je      .fnext
        mov     bx, di
        add     di, ax
        lodsb
        mov     cl, al
        rep     movsb
        mov     di, bx
        jmp     .frow
.fnext:
        add     di, 320
        dec     bp
        jnz     .frow
        jmp     .done
.clip:
        ; cell columns clo .. chi-1 land from band column BX on
        mov     [cs:clo], cx
        add     dx, cx
        mov     [cs:chi], dx
        sub     di, cx
.crow:
        lodsb
        cmp     al, 0FFh
        je      .cnext
        mov     bx, ax                  ; run start
        lodsb
        mov     cx, ax                  ; run length
        mov     dx, si
        add     dx, cx                  ; next run
        mov     ax, bx
        add     ax, cx                  ; run end
        cmp     ax, [cs:chi]
        jbe     .e
        mov     ax, [cs:chi]
.e:
        cmp     bx, [cs:clo]
        jae     .s
        mov     cx, [cs:clo]
        sub     cx, bx
        add     si, cx
        mov     bx, [cs:clo]
.s:
        sub     ax, bx
        jle     .cskip
        mov     cx, ax
        push    di
        add     di, bx
        rep     movsb
        pop     di
.cskip:
        mov     si, dx
        xor     ax, ax
        jmp     .crow
.cnext:
        add     di, 320
        dec     bp
        jnz     .crow
.done:
        pop     ds
        pop     bp
        pop     dx
        pop     si
        pop     bx
        ret

; the prepared frame onto the screen
blit:
        mov     ax, 0A000h
        mov     es, ax
        cmp     byte [picchg], 0
        je      .rows
        mov     byte [picchg], 0
        push    ds
        mov     ds, [picseg]
        xor     si, si
        xor     di, di
        mov     cx, 32000
        rep     movsw
        pop     ds
        jmp     .band
.rows:
        ; rows of the old band that the new one leaves
        mov     ax, [oldy]
        mov     dx, [ypos]
        cmp     ax, dx
        je      .band
        jb      .above
        ; moved up: rows max(y+h, oldy) .. oldy+h-1
        add     dx, [fh]
        mov     bx, ax
        add     bx, [fh]                ; end
        cmp     dx, ax
        jae     .lo
        mov     dx, ax
.lo:
        mov     ax, dx
        jmp     .restore
.above:
        ; moved down: rows oldy .. min(oldy+h, y)-1
        mov     bx, ax
        add     bx, [fh]
        cmp     bx, dx
        jbe     .restore
        mov     bx, dx
.restore:
        sub     bx, ax                  ; rows from row ax
        jbe     .band
        mov     cx, 320
        mul     cx
        add     ax, [xs]
        mov     si, ax
        mov     di, ax
        mov     cx, [ww]
        push    ds
        mov     ds, [picseg]
        call    copyrect
        pop     ds
.band:
        cmp     byte [showtext], 0
        je      .done
        mov     ax, [ypos]
        mov     [oldy], ax
        mov     cx, 320
        mul     cx
        add     ax, [xs]
        mov     di, ax
        mov     si, [xs]
        mov     bx, [fh]
        mov     cx, [ww]
        push    ds
        mov     ds, [bandseg]
        call    copyrect
        pop     ds
.done:
        ret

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
dump:
        mov     dx, dumpname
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
        mov     ax, [dumpn]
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

; ---------------------------------------------------------------------------
; data

msg_prefix      db      'QZ: $'
msg_crlf        db      13, 10, '$'
msg_open        db      'cannot open its own file$'
msg_table       db      'no intro data (offset table missing or damaged)$'
msg_font        db      'damaged font block$'
msg_text        db      'damaged text block$'
msg_mem         db      'not enough memory$'
msg_read        db      'read error$'
msg_dump        db      'cannot write the dump file$'
msg_vga         db      'needs a VGA display$'
dumpname        db      'QZDUMP.BIN', 0

image_end:

; ---------------------------------------------------------------------------
; uninitialised data, cleared at start-up

absolute image_end
        alignb  2
bss_start:
psp             resw    1
handle          resw    1
tpos            resw    2
offs            resb    256
misc            resb    MISC_SIZE
textn           resw    1
fontw           resb    1
fonth           resb    1
fw              resw    1
fh              resw    1
wh              resw    1
fsize           resw    2
picseg          resw    1
bandseg         resw    1
fontseg         resw    1
textseg         resw    1
gptr            resw    2 * 95
fontused        resb    256
ansibytes       resw    1
ansiwords       resw    1
npict           resb    1
curpic          resb    1
testmode        resb    1
gfxmode         resb    1
exitcode        resb    1
timeron         resb    1
showtext        resb    1
exiting         resb    1
brkstate        resb    1
brkhit          resb    1
keychk          resb    1
picchg          resb    1
banddirty       resb    1
dacdirty        resb    1
bup             resb    1
scnt            resb    1
bcnt            resb    1
cycon           resb    20
ccnt            resb    20
pin_type        resb    1
pout_type       resb    1
tin_type        resb    1
tout_type       resb    1
pin_grain       resb    1
pout_grain      resb    1
pin_white       resb    1
pout_white      resb    1
tin_white       resb    1
tout_white      resb    1
pph             resb    1
tph             resb    1
plev            resb    1
tlev            resb    1
pwhite          resb    1
twhite          resb    1
ptick           resb    1
ttick           resb    1
        alignb  2
ptimer          resw    1
dumpn           resw    1
keyn            resw    1
frame           resw    1
xs              resw    1
ww              resw    1
xlim            resw    1
ppos            resw    2
total           resw    2
ypos            resw    1
oldy            resw    1
blo             resw    1
bhi             resw    1
tframe          resw    1
work            resb    768
dacbuf          resb    768
prow            resb    64
trow            resb    64
rptr            resw    2 * 95
rlen            resw    2
runseg          resw    1
clo             resw    1
chi             resw    1
rwrite          resb    1
        alignb  2
dacread         resb    768
; timing record behind the colour registers in the dump (16 bytes)
st_magic        resb    4
st_frames       resw    1
period          resw    1
maxwork         resw    1
maxint          resw    1
missed          resw    1
                resw    1
ansibuf         resb    ANSI_MAX
bss_end:

STACK_TOP       equ     (bss_end - image_start + STACK_SIZE + 15) & ~15
IMAGE_SIZE      equ     image_end - image_start
FILE_SIZE       equ     32 + IMAGE_SIZE
EXTRA_PARAS     equ     (STACK_TOP - IMAGE_SIZE) / 16 + 1
