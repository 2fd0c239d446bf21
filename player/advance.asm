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
        call    textphase
        ; endvol, 0 to 64: how far the final fade-outs still have to go (the
        ; music's volume follows it down)
        cmp     byte [exiting], 0
        je      .ret
        mov     al, [plev]
        cmp     byte [pph], PH_DONE
        jne     .p
        xor     al, al
.p:
        mov     ah, [tlev]
        cmp     byte [tph], PH_DONE
        jne     .t
        xor     ah, ah
.t:
        cmp     al, ah
        jae     .v
        mov     al, ah
.v:
        mov     [endvol], al
.ret:
        ret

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

