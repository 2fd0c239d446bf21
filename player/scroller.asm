; ---------------------------------------------------------------------------
; scroller.asm - the band buffer, the letters in it, and the frame's copy
; to the screen
;
; The band holds the rows of the background under the scroller with the
; letters drawn over them; it is composed off screen and copied into the
; window.  It has a margin of one cell width on both sides of the window,
; so that letters cut by the window's edges are drawn whole; a font too
; wide for margins (band over 64 KB) has none and is clipped instead.

section bss
xs              resw 1                  ; window: first column
ww              resw 1                  ;   width
xlim            resw 1                  ;   first column behind it
bstride         resw 1                  ; band row length: ww + 2 * bmarg
bmarg           resw 1                  ; margin columns left of the window
bandseg         resw 1
ppos            resd 1                  ; pixels the text has moved in all
total           resd 1                  ; ... modulo this
ypos            resw 1                  ; band row on the screen
bandroom        resw 1                  ; rows of room above and below the cells
bnd_top         resw 1                  ; the band this frame: its first screen row,
bnd_h           resw 1                  ;   its rows,
bnd_off         resw 1                  ;   the cells' row in it
bnd_offb        resw 1                  ;   ... as an offset
old_top         resw 1                  ; ... when last copied
old_h           resw 1
blo             resw 1                  ; bounce range
bhi             resw 1
; drawglyph's limits: cell rows dg_rlo .. dg_rhi - 1, pixels with key < dg_key
dg_rlo          resw 1
dg_rhi          resw 1
dg_key          resw 1
dg_clo          resw 1                  ; band columns dg_clo .. dg_chi - 1
dg_chi          resw 1
dg_rpar         resb 1                  ; 1: even cell rows only, 2: odd ones
        alignb  4
dg_far          resd 1                  ; the whole glyph's code
; the clipped path
rg_org          resw 1
rg_r0           resw 1
rg_r1           resw 1
rg_c0           resw 1
rg_c1           resw 1
rg_glyph        resd 1
rg_next         resw 1
rg_rows         resw 1
rg_base         resw 1
rg_whole        resb 1
section text

; The window, whether the scroller shows, its loop length, the band's
; layout (before the buffers are allocated).
scroll_window:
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
        movzx   eax, word [textn]
        movzx   edx, word [fw]
        imul    eax, edx
        movzx   edx, word [ww]
        add     eax, edx
        mov     [total], eax
        ; band: margins when w * (ww + 2w) fits a segment
        mov     ax, [fw]
        add     ax, ax
        add     ax, [ww]
        mul     word [fh]
        jc      .nomarg
        test    dx, dx
        jnz     .nomarg
        mov     ax, [fw]
        mov     [bmarg], ax
        add     ax, ax
        add     ax, [ww]
        mov     [bstride], ax
        ret
.nomarg:
        mov     word [bmarg], 0
        mov     ax, [ww]
        mov     [bstride], ax
.hidden:
        ret

; The band buffer: the cells' rows, and with a text fade that moves letters
; up and down half as many again above and below them where that fits a
; segment
band_alloc:
        mov     al, [misc + M_TFADEIN]
        call    .fx
        jnc     .room
        mov     al, [misc + M_TFADEOUT]
        call    .fx
        jc      .one
.room:  mov     cx, [fh]
        shr     cx, 1
        mov     ax, cx
        add     ax, ax
        add     ax, [fh]
        mul     word [bstride]
        test    dx, dx
        jnz     .one
        cmp     ax, 0FFF0h
        ja      .one
        mov     [bandroom], cx
        jmp     .alloc
.one:   mov     ax, [bstride]
        mul     word [fh]
.alloc: add     ax, 15
        adc     dx, 0
        call    allocbytes
        mov     [bandseg], ax
        ret
; AL = a text fade's number: CF clear for Fall, Weave (letters), Explode
; and Spiral, the effects that move letters up and down
.fx:    cmp     al, 2
        je      .yes
        cmp     al, 4
        je      .yes
        cmp     al, 6
        je      .yes
        cmp     al, 10
        je      .yes
        stc
        ret
.yes:   clc
        ret

; The band's rows this frame: the cells' rows, and while a text fade that
; moves letters up and down runs bandroom rows above and below them, within
; the screen
band_geom:
        xor     cx, cx
        mov     al, [tin_fx]
        cmp     byte [tph], PH_IN
        jne     .o
        cmp     byte [tin_kind], K_FB
        je      .fx
.o:     mov     al, [tout_fx]
        cmp     byte [tph], PH_OUT
        jne     .m
        cmp     byte [tout_kind], K_FB
        jne     .m
.fx:    call    band_alloc.fx
        jc      .m
        mov     cx, [bandroom]
.m:     mov     ax, [ypos]
        sub     ax, cx
        jge     .t
        xor     ax, ax
.t:     mov     [bnd_top], ax
        mov     dx, [ypos]
        sub     dx, ax
        mov     [bnd_off], dx
        imul    dx, [bstride]
        mov     [bnd_offb], dx
        mov     dx, [ypos]
        add     dx, [fh]
        add     dx, cx
        cmp     dx, 200
        jbe     .b
        mov     dx, 200
.b:     sub     dx, ax
        mov     [bnd_h], dx
        ret

; the whole background onto the screen (ES = A000h), but for the window's
; part of the band's rows, which the band covers
blit_all:
        push    ds
        mov     ds, [bgseg]
        xor     si, si
        xor     di, di
        mov     cx, 16000
        cmp     byte [cs:showtext], 0
        je      .rest
        ; rows above the band
        mov     cx, [cs:bnd_top]
        imul    cx, cx, 80
        rep     movsd
        ; the band's rows: left and right of the window
        mov     bx, [cs:bnd_h]
        mov     cx, [cs:xs]
        mov     dx, 320
        mov     bp, dx
        push    si
        call    copyrect
        pop     si
        mov     ax, [cs:xlim]
        add     si, ax
        mov     di, si
        mov     bx, [cs:bnd_h]
        mov     cx, 320
        sub     cx, ax
        call    copyrect
        ; rows below it
        mov     si, [cs:bnd_top]
        add     si, [cs:bnd_h]
        imul    si, si, 320
        mov     di, si
        mov     cx, 64000
        sub     cx, si
        shr     cx, 2
.rest:
        rep     movsd
        pop     ds
        ret

; DS:SI -> ES:DI, BX rows of CX bytes; DX and BP: the source's and the
; destination's row lengths
copyrect:
        test    bx, bx
        jz      .done
        mov     ax, cx
.row:
        push    si
        push    di
        mov     cx, ax
        shr     cx, 2
        rep     movsd
        mov     cx, ax
        and     cx, 3
        rep     movsb
        pop     di
        pop     si
        add     si, dx
        add     di, bp
        dec     bx
        jnz     .row
.done:
        ret

; band buffer = the background's rows under the scroller, then the letters
compose:
        mov     ax, [bnd_top]
        imul    ax, ax, 320
        add     ax, [xs]
        mov     si, ax
        mov     di, [bmarg]
        mov     bx, [bnd_h]
        mov     cx, [ww]
        mov     dx, 320
        mov     bp, [bstride]
        mov     es, [bandseg]
        push    ds
        mov     ds, [bgseg]
        call    copyrect
        pop     ds
        ; the first letter that shows, and its window column
        mov     eax, [ppos]
        movzx   ecx, word [ww]
        sub     eax, ecx
        jge     .inside
        neg     eax
        mov     bx, ax                  ; still coming in from the right
        xor     si, si
        jmp     .loop
.inside:
        movzx   ecx, word [fw]
        xor     edx, edx
        div     ecx
        mov     si, ax
        neg     dx
        mov     bx, dx
.loop:                                  ; bx = window column, si = letter
        cmp     bx, [ww]
        jge     .done
        cmp     si, [textn]
        jae     .done
        push    ds
        mov     ds, [textseg]
        mov     al, [si]
        pop     ds
        sub     al, 32
        cmp     al, 94
        ja      .skip
        call    [letter]
.skip:
        add     bx, [fw]
        inc     si
        jmp     .loop
.done:
        ret

; a letter as it is, without a text fade: glyph AL at window column BX
plain_letter:
        push    bx
        add     bx, [bmarg]
        xor     dx, dx
        call    dg_whole
        call    drawglyph
        pop     bx
        ret

; drawglyph's limits for the whole glyph
dg_whole:
        mov     word [dg_rlo], 0
        mov     cx, [fh]
        mov     [dg_rhi], cx
        mov     word [dg_key], 64
        mov     word [dg_clo], 0
        mov     cx, [bstride]
        mov     [dg_chi], cx
        mov     byte [dg_rpar], 0
        ret

; Glyph AL with its top-left corner at band column BX, DX rows below the
; cells' row (both signed), cut to the band and to its limits: cell rows
; dg_rlo .. dg_rhi - 1 (only the even or odd ones when dg_rpar is 1 or 2),
; band columns dg_clo .. dg_chi - 1, pixels with keys below dg_key.  Keeps
; BX and SI.
drawglyph:
        push    bx
        push    si
        movzx   di, al
        shl     di, 2
        add     dx, [bnd_off]
        cmp     dx, [bnd_off]
        jne     .runs
        cmp     byte [dg_rpar], 0
        jne     .runs
        cmp     word [dg_rlo], 0
        jne     .runs
        mov     cx, [fh]
        cmp     [dg_rhi], cx
        jne     .runs
        cmp     bx, [dg_clo]
        jl      .runs
        mov     cx, bx
        add     cx, [fw]
        cmp     cx, [dg_chi]
        jg      .runs
        mov     ax, [gcode + di + 2]
        test    ax, ax
        jz      .runs
        ; compiled (BX the band offset of the cell's corner): all of it, or
        ; the first n instructions (n from the table) with a retf put
        ; behind them for the call
        mov     es, ax
        add     bx, [bnd_offb]
        mov     si, [dg_key]
        cmp     si, 64
        jae     .whole
        add     si, si
        mov     si, [es:si]
        imul    si, si, 5
        add     si, CODE_HEAD
        mov     cl, [es:si]
        mov     byte [es:si], 0CBh
        push    ds
        mov     ds, [bandseg]
        call    far [cs:gcode + di]
        pop     ds
        mov     [es:si], cl
        jmp     .ret
.whole:
        shr     di, 1
        mov     ax, [gfast + di]
        mov     [dg_far], ax
        mov     [dg_far + 2], es
        push    ds
        mov     ds, [bandseg]
        call    far [cs:dg_far]
        pop     ds
.ret:
        pop     si
        pop     bx
        ret
.runs:
        call    runglyph
        pop     si
        pop     bx
        ret

; drawglyph from the runs: DI = glyph * 4, BX, DX as there
runglyph:
        movzx   eax, di
        shl     eax, 14                 ; glyph << 16 for the keys
        mov     [rg_glyph], eax
        ; rows r with dg_rlo <= r < dg_rhi and 0 <= DX + r < fh
        xor     ax, ax
        sub     ax, dx
        cmp     ax, [dg_rlo]
        jge     .r0
        mov     ax, [dg_rlo]
.r0:
        mov     [rg_r0], ax
        mov     ax, [bnd_h]
        sub     ax, dx
        cmp     ax, [dg_rhi]
        jle     .r1
        mov     ax, [dg_rhi]
.r1:
        mov     [rg_r1], ax
        cmp     ax, [rg_r0]
        jle     .none
        ; cell columns c with dg_clo <= BX + c < dg_chi
        mov     ax, [dg_clo]
        sub     ax, bx
        jge     .c0
        xor     ax, ax
.c0:
        mov     [rg_c0], ax
        mov     ax, [dg_chi]
        sub     ax, bx
        cmp     ax, [fw]
        jle     .c1
        mov     ax, [fw]
.c1:
        mov     [rg_c1], ax
        cmp     ax, [rg_c0]
        jle     .none
        mov     ax, dx
        imul    ax, [bstride]
        add     ax, bx
        mov     [rg_org], ax            ; band offset of cell (0, 0)
        ; no column cut and no key: the quick way through the runs
        mov     byte [rg_whole], 0
        cmp     word [rg_c0], 0
        jne     .cut
        mov     ax, [rg_c1]
        cmp     ax, [fw]
        jne     .cut
        cmp     word [dg_key], 64
        jb      .cut
        mov     byte [rg_whole], 1
.cut:
        ; the glyph's row table
        mov     ax, di
        shr     ax, 2
        imul    ax, [fh]
        add     ax, ax
        mov     [rg_rows], ax
        mov     es, [bandseg]
        mov     fs, [rowseg]
        mov     dx, [rg_r0]             ; cell row
        push    ds
        lds     si, [rptr + di]
        mov     [cs:rg_base], si
.row:
        cmp     dx, [cs:rg_r1]
        jge     .out
        mov     bx, dx
        add     bx, bx
        add     bx, [cs:rg_rows]
        mov     si, [fs:bx]
        add     si, [cs:rg_base]
        mov     al, [cs:dg_rpar]
        test    al, al
        jz      .take
        mov     ah, dl
        and     ah, 1
        inc     ah
        cmp     al, ah
        jne     .nextrow
.take:
        mov     bp, dx
        imul    bp, [cs:bstride]
        add     bp, [cs:rg_org]         ; band offset of cell (row, 0)
        cmp     byte [cs:rg_whole], 0
        je      .run
.frun:                                  ; the whole row: every run straight in
        lodsb
        cmp     al, 0FFh
        je      .nextrow
        movzx   di, al
        add     di, bp
        lodsb
        movzx   cx, al
        rep     movsb
        jmp     .frun
.run:
        lodsb
        cmp     al, 0FFh
        je      .nextrow
        movzx   bx, al                  ; run start
        lodsb
        movzx   cx, al                  ; run length
        mov     ax, si
        add     ax, cx
        mov     [cs:rg_next], ax
        ; columns max(start, c0) .. min(end, c1) - 1
        mov     ax, bx
        add     ax, cx
        cmp     ax, [cs:rg_c1]
        jle     .e
        mov     ax, [cs:rg_c1]
.e:
        cmp     bx, [cs:rg_c0]
        jge     .s
        mov     cx, [cs:rg_c0]
        sub     cx, bx
        add     si, cx
        mov     bx, [cs:rg_c0]
.s:
        sub     ax, bx
        jle     .nextrun
        mov     cx, ax
        mov     di, bp
        add     di, bx
        cmp     word [cs:dg_key], 64
        jb      .keyed
        rep     movsb
        jmp     .nextrun
.keyed:                                 ; only pixels with keys below dg_key
        movzx   eax, dl
        shl     eax, 8
        mov     al, bl
        or      eax, [cs:rg_glyph]
        imul    eax, eax, 9E3779B1h
        shr     eax, 26
        cmp     ax, [cs:dg_key]
        lodsb
        jae     .kn
        mov     [es:di], al
.kn:
        inc     di
        inc     bx
        loop    .keyed
.nextrun:
        mov     si, [cs:rg_next]
        jmp     .run
.nextrow:
        inc     dx
        jmp     .row
.out:
        pop     ds
.none:
        ret

; the prepared frame onto the screen: the whole background after a change
; of picture (picchg), else the rows the band has left; then the band
blit:
        mov     ax, 0A000h
        mov     es, ax
        cmp     byte [picchg], 0
        je      .rows
        mov     byte [picchg], 0
        call    blit_all
        jmp     .band
.rows:
        cmp     byte [showtext], 0
        je      .done
        ; rows the band covered and does not now: from its old top to
        ; min(old end, top), and from max(old top, end) to its old end
        mov     ax, [old_top]
        mov     bx, ax
        add     bx, [old_h]
        cmp     bx, [bnd_top]
        jbe     .r1
        mov     bx, [bnd_top]
.r1:    call    .restore
        mov     ax, [bnd_top]
        add     ax, [bnd_h]
        cmp     ax, [old_top]
        jae     .r2
        mov     ax, [old_top]
.r2:    mov     bx, [old_top]
        add     bx, [old_h]
        call    .restore
.band:
        cmp     byte [showtext], 0
        je      .done
        mov     ax, [bnd_top]
        mov     [old_top], ax
        mov     bx, [bnd_h]
        mov     [old_h], bx
        imul    ax, ax, 320
        add     ax, [xs]
        mov     di, ax
        mov     si, [bmarg]
        mov     cx, [ww]
        mov     dx, [bstride]
        mov     bp, 320
        push    ds
        mov     ds, [bandseg]
        call    copyrect
        pop     ds
.done:
        ret
; screen rows AX .. BX - 1 of the window from the background
.restore:
        sub     bx, ax
        jbe     .rret
        imul    ax, ax, 320
        add     ax, [xs]
        mov     si, ax
        mov     di, ax
        mov     cx, [ww]
        mov     dx, 320
        mov     bp, dx
        push    ds
        mov     ds, [bgseg]
        call    copyrect
        pop     ds
.rret:  ret
