; ---------------------------------------------------------------------------
; phases.asm - the picture rhythm and the fade phases
;
; Picture phases: PH_IN (the fade-in runs), PH_SHOW (the picture stays
; HOLD_FRAMES frames while the next one is read ahead), PH_OUT (the
; fade-out runs; then the next picture comes in, or at the end PH_DONE),
; and PH_PREP: the canvas and the screen taking the backdrop colour in
; PREP_FRAMES pieces, while every picture colour shows the backdrop, when a
; frame-buffer fade-in follows a "Pop" or "Palette" fade-out.

PH_PREP         equ 4
PREP_FRAMES     equ 4

K_POP           equ 0
K_PALETTE       equ 1
K_FB            equ 2                   ; an effect in the frame buffer

section bss
pin_kind        resb 1
pout_kind       resb 1
tin_kind        resb 1
tout_kind       resb 1
tin_fx          resb 1
tout_fx         resb 1
pin_fx          resb 1                  ; effect numbers (fade-in table)
pout_fx         resb 1
prepn           resb 1                  ; pieces of the backdrop done
section text

picphase:
        mov     al, [pph]
        cmp     al, PH_IN
        je      .in
        cmp     al, PH_SHOW
        je      .show
        cmp     al, PH_OUT
        je      .out
        cmp     al, PH_PREP
        je      .prep
        ret
.in:
        mov     byte [dacdirty], 1
        mov     al, [pin_kind]
        cmp     al, K_PALETTE
        je      .inpal
        cmp     al, K_FB
        jne     .shown
        mov     si, ptick
        mov     al, [misc + M_FADEININFO]
        call    tick
        jnc     .ret
        call    fx_move
        jnc     .ret
        ; the canvas is the picture now
        mov     ax, [curseg]
        mov     [bgseg], ax
        mov     byte [fxforce], 0
        jmp     .shown
.inpal:
        mov     si, ptick
        mov     al, [misc + M_FADEININFO]
        call    tick
        jnc     .ret
        mov     al, [plev]
        add     al, [pin_grain]
        jc      .shown
        cmp     al, 64
        jae     .shown
        mov     [plev], al
        ret
.shown:
        mov     byte [plev], 64
        mov     byte [pph], PH_SHOW
        mov     word [ptimer], 0
        cmp     byte [npict], 2
        jb      .ret
        jmp     ra_start
.show:
        cmp     byte [npict], 2
        jb      .ret
        call    ra_step
        inc     word [ptimer]
        cmp     word [ptimer], HOLD_FRAMES
        jb      .ret
        call    pic_out
        cmp     byte [pout_kind], K_POP
        je      picphase
        ret
.out:
        mov     byte [dacdirty], 1
        mov     al, [pout_kind]
        cmp     al, K_PALETTE
        je      .outpal
        cmp     al, K_FB
        jne     .zero
        mov     si, ptick
        mov     al, [misc + M_FADEOUTINFO]
        call    tick
        jnc     .ret
        call    fx_move
        jnc     .ret
        jmp     .gone
.outpal:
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
.gone:
        cmp     byte [exiting], 0
        je      .swap
        mov     byte [pph], PH_DONE
        ret
.swap:
        call    pic_swap
        mov     byte [ptick], 0
        mov     al, [pin_white]
        mov     [pwhite], al
        mov     byte [pph], PH_IN
        mov     al, [pin_kind]
        cmp     al, K_FB
        je      .fbin
        ; "Pop" or "Palette": the new picture on the screen at once
        mov     ax, [curseg]
        mov     [bgseg], ax
        mov     byte [picchg], 1
        mov     byte [banddirty], 1
        mov     byte [fxforce], 0
        cmp     byte [pin_kind], K_PALETTE
        jne     picphase
        mov     byte [plev], 0          ; (a frame-buffer fade-out left it at 64)
        ret
.fbin:
        cmp     byte [pout_kind], K_FB
        jne     .toprep
        ; the canvas is the backdrop already: the fade-in starts
        mov     byte [plev], 64
        jmp     pic_in
.toprep:
        ; the old picture goes to the backdrop colour at once, then the
        ; canvas and the screen take it in pieces
        xor     al, al
        call    choose_fill
        mov     byte [prepn], 0
        mov     byte [plev], 0
        mov     byte [pph], PH_PREP
        ret
.prep:
        mov     byte [dacdirty], 1
        call    band_rows
        movzx   ax, byte [prepn]
        imul    ax, ax, 200 / PREP_FRAMES
        mov     bx, ax
        add     bx, 200 / PREP_FRAMES
        mov     byte [fx_out], 1
        xor     cx, cx
        mov     dx, 320
        call    fx_rect
        inc     byte [prepn]
        cmp     byte [prepn], PREP_FRAMES
        jb      .ret
        mov     byte [plev], 64
        jmp     pic_in
.ret:
        ret

; a frame-buffer fade-in begins on the canvas bgseg, which holds the
; backdrop colour
pic_in:
        mov     byte [pph], PH_IN
        mov     byte [ptick], 0
        mov     byte [fxforce], 1
        mov     al, [pin_white]
        mov     [fillwhite], al
        mov     byte [dacdirty], 1
        mov     al, [pin_fx]
        xor     ah, ah
        mov     bl, [misc + M_FADEININFO + 1]
        mov     cx, [misc + M_FADEININFO + 2]
        jmp     fx_begin

; a fade-out begins (the rhythm's, or the end's)
pic_out:
        mov     byte [pph], PH_OUT
        mov     byte [ptick], 0
        mov     al, [pout_white]
        mov     [pwhite], al
        cmp     byte [pout_kind], K_FB
        jne     .ret
        cmp     byte [fxforce], 0
        jne     .keep                   ; a fade-in's canvas: its backdrop stays
        ; a backdrop colour that neither this picture nor the next one uses
        mov     al, [exiting]
        xor     al, 1
        jz      .one
        call    ra_finish
        mov     al, 1
.one:
        call    choose_fill
.keep:
        mov     byte [fxforce], 1
        mov     al, [pout_white]
        mov     [fillwhite], al
        mov     byte [dacdirty], 1
        mov     al, [pout_fx]
        mov     ah, 1
        mov     bl, [misc + M_FADEOUTINFO + 1]
        mov     cx, [misc + M_FADEOUTINFO + 2]
        jmp     fx_begin
.ret:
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
        mov     al, [tin_kind]
        cmp     al, K_PALETTE
        je      .inpal
        cmp     al, K_FB
        jne     .inpop
        mov     si, ttick
        mov     al, [misc + M_TFADEININFO]
        call    tick
        jnc     .ret
        call    tfx_move
        jnc     .ret
        mov     word [letter], plain_letter
        jmp     .inpop
.inpal:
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
        mov     al, [tout_kind]
        cmp     al, K_PALETTE
        je      .outpal
        cmp     al, K_FB
        jne     .zero
        mov     si, ttick
        mov     al, [misc + M_TFADEOUTINFO]
        call    tick
        jnc     .ret
        call    tfx_move
        jnc     .ret
        mov     word [letter], no_letter
        mov     byte [tph], PH_DONE
        ret
.outpal:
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

; the text fade-in at frame 0 (an effect) or the fade-out at the end
text_in:
        mov     al, [tin_fx]
        xor     ah, ah
        mov     cl, [misc + M_TFADEININFO + 1]
        jmp     tfx_begin

text_out:
        mov     word [letter], plain_letter
        cmp     byte [tout_kind], K_FB
        jne     .ret
        mov     al, [tout_fx]
        mov     ah, 1
        mov     cl, [misc + M_TFADEOUTINFO + 1]
        jmp     tfx_begin
.ret:
        ret

; A key (or the test switch): both fade-outs begin with the next frame.
; A picture fade-out already running goes on as it is; one that was still
; putting up the backdrop for a fade-in has nothing left to do.
start_exit:
        cmp     byte [exiting], 0
        jne     .ret
        mov     byte [exiting], 1
        mov     al, [pph]
        cmp     al, PH_PREP
        jne     .p
        mov     byte [pph], PH_DONE
        jmp     .t
.p:
        cmp     al, PH_DONE
        je      .t
        cmp     al, PH_OUT
        je      .t
        call    pic_out
.t:
        cmp     byte [tph], PH_DONE
        je      .ret
        mov     byte [tph], PH_OUT
        mov     byte [ttick], 0
        mov     al, [tout_white]
        mov     [twhite], al
        call    text_out
.ret:
        ret

; endvol, 0 to 64: how far the final fade-outs still have to go (the
; music's volume follows it down)
end_volume:
        cmp     byte [exiting], 0
        je      .ret
        xor     al, al
        mov     ah, [pph]
        cmp     ah, PH_DONE
        je      .p
        mov     al, [plev]
        cmp     byte [pout_kind], K_FB
        jne     .p
        movzx   eax, word [fx_n]
        movzx   ecx, word [fx_u]
        sub     ecx, eax
        neg     ecx
        shl     ecx, 6
        xchg    eax, ecx
        xor     edx, edx
        div     ecx
.p:
        xor     ah, ah
        cmp     byte [tph], PH_DONE
        je      .t
        mov     ah, [tlev]
        cmp     byte [tout_kind], K_FB
        jne     .t
        push    ax
        mov     ax, [tn]
        sub     ax, [tu]
        shl     ax, 6
        xor     dx, dx
        div     word [tn]
        mov     cl, al
        pop     ax
        mov     ah, cl
.t:
        cmp     al, ah
        jae     .v
        mov     al, ah
.v:
        mov     [endvol], al
.ret:
        ret
