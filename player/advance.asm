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
        movzx   eax, ax
        add     eax, [ppos]
.wrap:
        cmp     eax, [total]
        jb      .moved
        sub     eax, [total]
        jmp     .wrap
.moved:
        mov     [ppos], eax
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
        call    band_geom               ; the band's rows for this frame
        call    picphase
        call    textphase
        jmp     end_volume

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

