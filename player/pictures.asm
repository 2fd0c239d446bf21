; ---------------------------------------------------------------------------
; pictures.asm - the two picture buffers, reading ahead, the colours each
; picture uses, the backdrop colour of the frame-buffer fades, the base
; palette
;
; One buffer holds the picture on the screen; the other holds the next one,
; read from the file a piece a frame while the current one is shown, or
; serves as the canvas of a frame-buffer fade-in.  bgseg is the background
; as the screen shows it (without the scroller): the current picture, or
; the canvas while a fade changes it.

RA_PIECE        equ 4096                ; bytes read ahead a frame
RA_SCAN         equ 512                 ; pixels checked for their colour a frame

section bss
npict           resb 1                  ; filled picture slots
curpic          resb 1                  ; slot of the current picture
nxtpic          resb 1                  ; slot read ahead
curbuf          resb 1                  ; 0 or 1: the buffer of the current picture
ra_state        resb 1                  ; RA_IDLE, RA_READ, RA_SCAN, RA_READY
fill            resb 1                  ; backdrop colour index of the frame-buffer fades
fxforce         resb 1                  ; 1: fill's register shows the backdrop colour
fillwhite       resb 1                  ; ... white (else black)
        alignb  2
pbuf            resw 2                  ; the two buffers
curseg          resw 1                  ; the current picture's buffer
nxtseg          resw 1                  ; the other one
bgseg           resw 1                  ; the background as shown
ra_pos          resw 1                  ; bytes read ahead so far / pixels checked
usedpic         resb 2 * 256            ; the colours the picture of each buffer uses
nwork           resb 768                ; the next picture's base palette
section text

RA_IDLE         equ 0
RA_READ         equ 1
RA_SCANNING     equ 2
RA_READY        equ 3

pic_alloc:
        mov     bx, PICPARAS
        call    alloc
        mov     [pbuf], ax
        mov     bx, PICPARAS
        call    alloc
        mov     [pbuf + 2], ax
        ret

; the buffer segments for curbuf
pic_segs:
        movzx   bx, byte [curbuf]
        add     bx, bx
        mov     ax, [pbuf + bx]
        mov     [curseg], ax
        xor     bx, 2
        mov     ax, [pbuf + bx]
        mov     [nxtseg], ax
        ret

; the first filled slot after AL -> AL (npict is not 0)
next_slot:
        movzx   bx, al
.find:
        inc     bx
        cmp     bx, 20
        jb      .t
        xor     bx, bx
.t:
        mov     si, bx
        shl     si, 2
        mov     eax, [offs + T_BIN + si]
        test    eax, eax
        jz      .find
        mov     al, bl
        ret

; The first picture: read into buffer 0 and its colours found, before the
; intro starts.  With no picture the background is black (colour 0
; everywhere, a black palette).
pic_first:
        mov     byte [curbuf], 1        ; buffer 0 is "the other one" to read into
        call    pic_segs
        mov     es, [nxtseg]
        xor     di, di
        mov     cx, PICBYTES / 4
        xor     eax, eax
        rep     stosd
        mov     byte [usedpic], 1
        cmp     byte [npict], 0
        je      .done
        mov     byte [curpic], 19
        mov     byte [usedpic], 0
        call    ra_start
        call    ra_finish
.done:
        mov     byte [curbuf], 0
        call    pic_segs
        mov     al, [nxtpic]
        mov     [curpic], al
        mov     byte [ra_state], RA_IDLE
        mov     ax, [curseg]
        mov     [bgseg], ax
        ret

; start reading the slot after the current one into the other buffer
ra_start:
        cmp     byte [ra_state], RA_IDLE
        jne     .ret
        mov     al, [curpic]
        call    next_slot
        mov     [nxtpic], al
        mov     byte [ra_state], RA_READ
        mov     word [ra_pos], 0
        ; its colours: none yet
        movzx   di, byte [curbuf]
        xor     di, 1
        shl     di, 8
        add     di, usedpic
        push    ds
        pop     es
        mov     cx, 64
        xor     eax, eax
        rep     stosd
.ret:
        ret

; one frame's piece of the reading ahead
ra_step:
        cmp     byte [ra_state], RA_READ
        je      ra_read
        cmp     byte [ra_state], RA_SCANNING
        je      ra_scan
        ret

; RA_PIECE bytes (or the rest) of the next picture
ra_read:
        movzx   si, byte [nxtpic]
        shl     si, 2
        movzx   eax, word [ra_pos]
        add     eax, [offs + T_BIN + si]
        mov     edx, eax
        shr     edx, 16
        call    seek
        mov     cx, PICBYTES
        sub     cx, [ra_pos]
        cmp     cx, RA_PIECE
        jbe     .n
        mov     cx, RA_PIECE
.n:
        mov     ax, [nxtseg]
        mov     dx, [ra_pos]
        call    readfar
        add     [ra_pos], cx
        cmp     word [ra_pos], PICBYTES
        jb      .ret
        mov     byte [ra_state], RA_SCANNING
        mov     word [ra_pos], 0
.ret:
        ret

; RA_SCAN pixels of the next picture: the colours it uses
ra_scan:
        movzx   bx, byte [curbuf]
        xor     bx, 1
        shl     bx, 8
        add     bx, usedpic
        mov     si, [ra_pos]
        mov     cx, RA_SCAN / 4
        mov     fs, [nxtseg]
        mov     dl, 1
.px:
        mov     eax, [fs:si]
        movzx   di, al
        mov     [bx + di], dl
        movzx   di, ah
        mov     [bx + di], dl
        shr     eax, 16
        movzx   di, al
        mov     [bx + di], dl
        movzx   di, ah
        mov     [bx + di], dl
        add     si, 4
        loop    .px
        mov     [ra_pos], si
        cmp     si, 64000
        jb      .ret
        mov     byte [ra_state], RA_READY
        ; its base palette, ready for the change
        mov     di, nwork
        mov     ax, [nxtseg]
        jmp     base_of
.ret:
        ret

; the reading ahead, finished now
ra_finish:
        cmp     byte [ra_state], RA_IDLE
        je      .ret
.more:
        cmp     byte [ra_state], RA_READY
        je      .ret
        call    ra_step
        jmp     .more
.ret:
        ret

; The next picture becomes the current one: buffers swapped, its palette
; is the base palette.  The screen is not touched.
pic_swap:
        call    ra_finish
        xor     byte [curbuf], 1
        call    pic_segs
        mov     al, [nxtpic]
        mov     [curpic], al
        mov     byte [ra_state], RA_IDLE
        push    ds
        pop     es
        mov     si, nwork
        mov     di, work
        mov     cx, 192
        rep     movsd
        mov     byte [dacdirty], 1
        ret

; The backdrop colour for a fade: the highest colour that is not a font
; colour and that neither the current picture nor (AL = 1) the next one
; uses; without such a colour, the highest that is not a font colour.
; Index 0 is never a font colour.
choose_fill:
        movzx   si, byte [curbuf]
        mov     di, si
        test    al, al
        jz      .one
        xor     di, 1
.one:
        shl     si, 8
        add     si, usedpic
        shl     di, 8
        add     di, usedpic
        mov     bx, 255
.c:
        cmp     byte [fontused + bx], 0
        jne     .n
        cmp     byte [si + bx], 0
        jne     .n
        cmp     byte [di + bx], 0
        je      .got
.n:
        dec     bx
        jns     .c
        mov     bx, 255                 ; every colour taken
.f:
        cmp     byte [fontused + bx], 0
        je      .got
        dec     bx
        jmp     .f
.got:
        mov     [fill], bl
        ret

; base palette: font colours from fontpal, the rest from the current picture
build_base:
        mov     di, work
        mov     ax, [curseg]
        call    base_of
        mov     byte [dacdirty], 1
        ret

; DI = where the base palette of the picture in segment AX goes
base_of:
        push    ds
        pop     es
        mov     bp, di
        mov     si, 64000
        mov     cx, 768
        push    ds
        mov     ds, ax
.p:
        lodsb
        shr     al, 2
        stosb
        loop    .p
        pop     ds
        movzx   cx, byte [nfontcol]
        jcxz    .done
        xor     bx, bx
.f:
        movzx   si, byte [fontcols + bx]
        imul    si, si, 3
        lea     di, [bp + si]
        add     si, misc + M_FONTPAL
        lodsw
        and     ax, 3F3Fh
        stosw
        lodsb
        and     al, 63
        stosb
        inc     bx
        loop    .f
.done:
        ret
