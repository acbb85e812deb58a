; The Corvanta installer: a per-user install (no administrator), a Start menu entry, an
; optional PATH entry and an uninstaller that removes the files it installed and nothing else.
; makensis -DVERSION=x.y -DSOURCE=<portable folder> -DOUTFILE=<installer>
;          -DLISTS=<folder of install.nsh and uninstall.nsh, the program's files by name>
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

Name "Corvanta"
Caption "Corvanta ${VERSION}"
UninstallCaption "Corvanta ${VERSION}"
BrandingText "Corvanta ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Corvanta"
InstallDirRegKey HKCU "Software\Corvanta" "InstallDir"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvanta"

; The installer's own file properties: its name and version, not the installer system's.
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "Corvanta"
VIAddVersionKey /LANG=0 "FileDescription" "Corvanta ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "Corvanta"
VIAddVersionKey /LANG=0 "LegalCopyright" "Corvanta"

!define MUI_ICON "${SOURCE}\corvanta.ico"
!define MUI_UNICON "${SOURCE}\corvanta.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\corvanta.exe"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ChooseOwnFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "French"

LangString SecProgram ${LANG_ENGLISH} "Corvanta"
LangString SecProgram ${LANG_FRENCH} "Corvanta"
LangString SecPath ${LANG_ENGLISH} "Add corvanta-cli to the PATH"
LangString SecPath ${LANG_FRENCH} "Ajouter corvanta-cli au PATH"
LangString FolderTaken ${LANG_ENGLISH} "The folder $INSTDIR already holds other files: choose an empty folder."
LangString FolderTaken ${LANG_FRENCH} "Le dossier $INSTDIR contient déjà d'autres fichiers : choisissez un dossier vide."

Function .onInit
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

; Whether the folder $R0 holds anything: sets $R1 to 1 or 0.
Function FolderInUse
  StrCpy $R1 0
  FindFirst $R2 $R3 "$R0\*.*"
  ${DoWhile} $R3 != ""
    ${If} $R3 != "."
    ${AndIf} $R3 != ".."
      StrCpy $R1 1
      ${Break}
    ${EndIf}
    FindNext $R2 $R3
  ${Loop}
  FindClose $R2
FunctionEnd

; The program lives in a folder of its own: a chosen folder that holds other files (and no
; earlier install of Corvanta) gets a "Corvanta" folder inside it; when that one holds other
; files too, the folder is refused. Also run for a silent install (/D=...).
Function ChooseOwnFolder
  ${If} ${FileExists} "$INSTDIR\corvanta.exe"
    Return
  ${EndIf}
  StrCpy $R0 $INSTDIR
  Call FolderInUse
  ${If} $R1 == 1
    StrCpy $INSTDIR "$INSTDIR\Corvanta"
    ${If} ${FileExists} "$INSTDIR\corvanta.exe"
      Return
    ${EndIf}
    StrCpy $R0 $INSTDIR
    Call FolderInUse
    ${If} $R1 == 1
      MessageBox MB_OK|MB_ICONEXCLAMATION "$(FolderTaken)" /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "$(SecProgram)" SecMain
  SectionIn RO
  SetShellVarContext current
  ${If} ${Silent}
    Call ChooseOwnFolder
  ${EndIf}
  SetOutPath "$INSTDIR"
  !include "${LISTS}\install.nsh"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Corvanta.lnk" "$INSTDIR\corvanta.exe"
  WriteRegStr HKCU "Software\Corvanta" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Corvanta"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Corvanta"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\corvanta.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Off unless chosen: the program folder at the end of the user's PATH.
Section /o "$(SecPath)" SecPathEntry
  ReadRegStr $0 HKCU "Environment" "Path"
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    StrCpy $0 "$0;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr HKCU "Environment" "Path" $0
  WriteRegDWORD HKCU "Software\Corvanta" "OnPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

; $R0 without each ";"-separated entry equal to $R1 (any case): the result in $R0.
Function un.WithoutEntry
  StrCpy $R2 ""
  StrCpy $R3 $R0
  ${Do}
    ${If} $R3 == ""
      ${Break}
    ${EndIf}
    StrCpy $R4 0
    ${Do}
      StrCpy $R5 $R3 1 $R4
      ${If} $R5 == ";"
      ${OrIf} $R5 == ""
        ${Break}
      ${EndIf}
      IntOp $R4 $R4 + 1
    ${Loop}
    StrCpy $R6 $R3 $R4
    IntOp $R4 $R4 + 1
    StrCpy $R3 $R3 "" $R4
    ${If} $R6 != $R1
    ${AndIf} $R6 != ""
      ${If} $R2 == ""
        StrCpy $R2 $R6
      ${Else}
        StrCpy $R2 "$R2;$R6"
      ${EndIf}
    ${EndIf}
  ${Loop}
  StrCpy $R0 $R2
FunctionEnd

; The uninstaller removes the files the installer put there, by name, and a folder only once it
; is empty: the user's files beside the program, settings and contacts stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Corvanta.lnk"
  ReadRegDWORD $0 HKCU "Software\Corvanta" "OnPath"
  ${If} $0 == 1
    ReadRegStr $R0 HKCU "Environment" "Path"
    StrCpy $R1 "$INSTDIR"
    Call un.WithoutEntry
    WriteRegExpandStr HKCU "Environment" "Path" $R0
    SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
  !include "${LISTS}\uninstall.nsh"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Corvanta"
SectionEnd
