; SPDX-FileCopyrightText: 2026 The key-converter authors
;
; SPDX-License-Identifier: MIT

; The Windows installer, in Simplified Chinese. It asks for no administrator:
; by default it installs for the user who runs it, into
; %LOCALAPPDATA%\Programs\key-converter, with a Start menu entry and the
; uninstaller listed under Apps (HKCU). /ALLUSERS, run as an administrator,
; installs for every user, into Program Files (HKLM). /S is silent, /D=FOLDER
; chooses the folder, as in every NSIS installer.
; Over a running copy, the copy is asked to close before any file is
; replaced; a file that still cannot be replaced fails the install, which
; then says why (in /S, on standard error) and exits with status 2: it never
; reports an upgrade it did not make.
; No licence page: the MIT licence asks nothing to be accepted; it is in the
; program's folder (LICENSE.txt, THIRD-PARTY.txt).
; makensis -DVERSION=… -DSTAGE=<folder> -DFILES=<list.nsh> -DUNFILES=<list.nsh> -DOUTFILE=<setup.exe>

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; Its manifest: asInvoker, no elevation.
RequestExecutionLevel user
ManifestDPIAware true
; A file in use fails the install, rather than being skipped in silence.
AllowSkipFiles off

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\key-converter"
!define NAME "大小调转换器"

Name "${NAME}"
OutFile "${OUTFILE}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${NAME}"
VIAddVersionKey /LANG=2052 "FileDescription" "${NAME} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "© 2026 The key-converter authors"

!define MUI_ICON "${STAGE}\key-converter.ico"
!define MUI_UNICON "${STAGE}\key-converter.ico"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\key-converter.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Var AllUsers

; Says why it stops (a message box, or in /S a line on standard error) and
; exits with status 2.
!macro Stop chinese english
    ${If} ${Silent}
        System::Call 'kernel32::GetStdHandle(i -12) p.r9'
        ${If} $9 == 0
        ${OrIf} $9 == -1
            System::Call 'kernel32::AttachConsole(i -1)'
            System::Call 'kernel32::GetStdHandle(i -12) p.r9'
        ${EndIf}
        FileWrite $9 "key-converter setup: ${english}$\r$\n"
    ${Else}
        MessageBox MB_ICONSTOP "${chinese}"
    ${EndIf}
    SetErrorLevel 2
    Quit
!macroend

; For every user with /ALLUSERS (an administrator only), else for this one.
!macro ChooseUsers un
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/ALLUSERS" $R1
    ${If} ${Errors}
        StrCpy $AllUsers 0
        SetShellVarContext current
    ${Else}
        StrCpy $AllUsers 1
        System::Call 'shell32::IsUserAnAdmin() i.r0'
        ${If} $0 == 0
            !insertmacro Stop "为所有用户${un}安装需要管理员权限：请以管理员身份运行。" \
                "/ALLUSERS needs an administrator: run it as administrator"
        ${EndIf}
        SetShellVarContext all
    ${EndIf}
!macroend

Function .onInit
    SetRegView 64
    ; (Read before the context changes: $LOCALAPPDATA is this user's.)
    StrCpy $R2 "$LOCALAPPDATA\Programs\key-converter"
    !insertmacro ChooseUsers ""
    ; /D= on the command line has set the folder already; else the earlier
    ; install's, else the default.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR SHCTX "${KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        ${If} $AllUsers == 1
            StrCpy $INSTDIR "$PROGRAMFILES64\key-converter"
        ${Else}
            StrCpy $INSTDIR $R2
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro ChooseUsers "卸"
FunctionEnd

Function .onInstFailed
    ${If} ${Silent}
        !insertmacro Stop "" "a file in $INSTDIR could not be replaced (is the program still running?): nothing was registered"
    ${EndIf}
FunctionEnd

; A running copy of the program holds its files: it is asked to close (its
; window, as the close button does), and waited for, up to 10 s.
Function CloseRunningCopy
    FindWindow $0 "" "${NAME}"
    ${If} $0 == 0
        Return
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "${NAME}正在运行：安装前要关闭它。" /SD IDOK IDOK close
    SetErrorLevel 2
    Quit
close:
    StrCpy $1 0
    ${Do}
        FindWindow $0 "" "${NAME}"
        ${If} $0 != 0
            SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=1000
        ${ElseIf} ${FileExists} "$INSTDIR\key-converter.exe"
            ; The window is gone; the process may hold its files a moment longer.
            ClearErrors
            FileOpen $2 "$INSTDIR\key-converter.exe" a
            ${IfNot} ${Errors}
                FileClose $2
                Return
            ${EndIf}
        ${Else}
            Return
        ${EndIf}
        Sleep 200
        IntOp $1 $1 + 1
    ${LoopUntil} $1 >= 50
    !insertmacro Stop "${NAME}没有关闭，文件无法替换：请关闭它后再安装。" \
        "the running key-converter did not close, so its files cannot be replaced: close it and install again"
FunctionEnd

Section
    Call CloseRunningCopy
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The shortcut starts in the folder SetOutPath names: the program's.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\key-converter.exe"
    ${If} $AllUsers == 1
        StrCpy $0 " /ALLUSERS"
    ${Else}
        StrCpy $0 ""
    ${EndIf}
    WriteRegStr SHCTX "${KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${KEY}" "Publisher" "The key-converter authors"
    WriteRegStr SHCTX "${KEY}" "DisplayIcon" "$INSTDIR\key-converter.exe"
    WriteRegStr SHCTX "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"$0'
    WriteRegStr SHCTX "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S$0'
    WriteRegDWORD SHCTX "${KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${KEY}" "NoRepair" 1
    ; In KB, as Apps shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
    WriteRegDWORD SHCTX "${KEY}" "EstimatedSize" $1
SectionEnd

Section "Uninstall"
    ; Only what was installed: the folder may have been chosen with other files in it.
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    DeleteRegKey SHCTX "${KEY}"
SectionEnd
