; ---------------------------------------------------------------------------
; command tail: /T:n dumps after frame n and leaves, /K:n leaves after
; frame n as if a key were pressed, /D:n dumps after frame n to QZnnnnnn.BIN
; and goes on (up to MAX_DUMPS of them), /M writes QZMUSIC.BIN once the
; music is loaded; all may be given

parse_tail:
        push    ds
        mov     ds, [psp]
        mov     si, 81h
        xor     ch, ch
        mov     cl, [80h]
.next:
        test    cx, cx
        jz      .done
        lodsb
        dec     cx
        cmp     al, '/'
        jne     .next
        test    cx, cx
        jz      .done
        lodsb
        dec     cx
        and     al, 0DFh
        cmp     al, 'T'
        je      .sw
        cmp     al, 'D'
        je      .sw
        cmp     al, 'M'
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
        jne     .d
        mov     [cs:dumpn], bx
        jmp     .next
.d:
        cmp     al, 'M'
        jne     .d2
        mov     byte [cs:musreport], 1
        jmp     .next
.d2:
        cmp     al, 'D'
        jne     .k
        movzx   di, byte [cs:ndumps]
        cmp     di, MAX_DUMPS
        jae     .next
        add     di, di
        mov     [cs:dumps + di], bx
        inc     byte [cs:ndumps]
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
        cmp     ax, [stubsize]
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
        cmp     ax, [stubsize]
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

        ; text: the count, then the bytes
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
        mov     bx, [textn]
        test    bx, bx
        jz      .notext
        shr     bx, 4
        inc     bx
        call    alloc
        mov     [textseg], ax
        mov     ax, [textseg]
        xor     dx, dx
        mov     cx, [textn]
        call    readfar
.notext:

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
        mov     bx, ax
        mov     cx, dx
        add     bx, 2
        adc     cx, 0
        mov     ax, [offs + T_FONT]
        mov     dx, [offs + T_FONT + 2]
        call    chkblock
        jc      err_font

        ; buffers: the font's runs, the two pictures, the band, then the
        ; compiled glyphs in what is left
        call    scroll_window
        cmp     word [wh], 0
        je      .nofont
        call    font_runs
.nofont:
        call    pic_alloc
        cmp     byte [showtext], 0
        je      .noband
        call    band_alloc
        call    font_compile
.noband:
        cmp     word [cellseg], 0
        je      .nocell
        mov     es, [cellseg]
        mov     ah, 49h
        int     21h
.nocell:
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

