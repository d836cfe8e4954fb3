; The Windows installer: Parquell under Program Files, a Start-menu entry and
; an uninstaller registered with Windows. "/S" installs (and uninstalls)
; without a window. Built by scripts/build-windows.sh:
;   makensis -DVERSION=<x.y.z> -DSTAGE=<folder to install> -DOUTFILE=<setup.exe> parquell.nsi
; A 64-bit installer, like the program: it also runs where no 32-bit
; subsystem is installed (Wine without wine32, Windows Server Core).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Parquell"

Name "Parquell ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Parquell"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Parquell"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateDirectory "$SMPROGRAMS\Parquell"
    CreateShortcut "$SMPROGRAMS\Parquell\Parquell.lnk" "$INSTDIR\parquell.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Parquell"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\parquell.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Parquell\Parquell.lnk"
    RMDir "$SMPROGRAMS\Parquell"
    ; Only what the installer put there: a folder the user chose is not
    ; emptied blindly.
    !include "${STAGE}\..\uninstall-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
