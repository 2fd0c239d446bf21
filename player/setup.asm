; ---------------------------------------------------------------------------
; settings into player state

setup:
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
        mov     [old_top], ax
        mov     ax, [fh]
        mov     [old_h], ax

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

        ; fades: "Pop", "Palette", or an effect in the frame buffer
        mov     al, [misc + M_FADEIN]
        mov     ah, 14
        call    fade_kind
        mov     [pin_kind], al
        mov     [pin_fx], ah
        mov     al, [misc + M_FADEOUT]
        mov     ah, 12
        call    fade_kind
        mov     [pout_kind], al
        cmp     al, K_FB
        jne     .po
        movzx   bx, ah
        mov     al, [fx_outid + bx - 2]
        mov     [pout_fx], al
.po:
        mov     al, [misc + M_TFADEIN]
        mov     ah, 14
        call    fade_kind
        mov     [tin_kind], al
        mov     [tin_fx], ah
        mov     al, [misc + M_TFADEOUT]
        mov     ah, 14
        call    fade_kind
        mov     [tout_kind], al
        mov     [tout_fx], ah
        cmp     byte [showtext], 0      ; no scroller: no text fades
        jne     .tf
        mov     byte [tin_kind], K_POP
        mov     byte [tout_kind], K_POP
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

        ; the first picture, and the fades' levels at frame 0
        call    pic_first
        call    build_base
        mov     al, [pin_white]
        mov     [pwhite], al
        mov     al, [pin_kind]
        cmp     al, K_PALETTE
        je      .pfade
        cmp     al, K_FB
        je      .pfb
        mov     byte [plev], 64
        mov     byte [pph], PH_SHOW
        cmp     byte [npict], 2
        jb      .tlev
        call    ra_start
        jmp     .tlev
.pfade:
        mov     byte [pph], PH_IN
        jmp     .tlev
.pfb:
        ; the other buffer is the canvas, all backdrop
        xor     al, al
        call    choose_fill
        mov     es, [nxtseg]
        xor     di, di
        mov     cx, 64000 / 4
        mov     al, [fill]
        mov     ah, al
        push    ax
        push    ax
        pop     eax
        rep     stosd
        mov     ax, [nxtseg]
        mov     [bgseg], ax
        mov     byte [plev], 64
        call    pic_in
.tlev:
        mov     al, [tin_white]
        mov     [twhite], al
        mov     byte [tph], PH_IN
        mov     word [letter], plain_letter
        cmp     byte [tin_kind], K_PALETTE
        je      .tfade
        mov     byte [tlev], 64
        cmp     byte [tin_kind], K_FB
        je      .teffect
        mov     byte [tph], PH_SHOW
        jmp     .tfade
.teffect:
        movzx   eax, word [ww]          ; the window full of text from the start
        mov     [ppos], eax
        call    text_in
.tfade:
        mov     byte [dacdirty], 1
        mov     byte [endvol], 64
        ret

; AL = fade number, AH = the size of its table -> AL = K_POP, K_PALETTE or
; K_FB, AH = the number (numbers outside the table pop)
fade_kind:
        cmp     al, ah
        jae     .pop
        mov     ah, al
        cmp     al, K_FB
        jb      .ret
        mov     al, K_FB
.ret:
        ret
.pop:
        xor     al, al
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

