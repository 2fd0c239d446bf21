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

