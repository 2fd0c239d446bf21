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
        mov     byte [endvol], 64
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

