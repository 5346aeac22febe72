; The Windows installer: the programs and what they need into Program Files, a
; Start menu entry, the .qb0 ... .qb6 files opened by the editor, an uninstaller.
; Built by scripts/windows.sh, which passes VERSION, FILES (the folder of the
; generated file lists), ICON and OUTFILE. Installs silently with /S.
; A 64-bit installer: it runs where the programs do, and Wine without its
; 32-bit half runs it too.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

Name "qbedit ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\qbedit"
InstallDirRegKey HKLM "Software\qbedit-install" "InstallDir"
RequestExecutionLevel admin
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\qbedit"
!define CLASS "qbedit.base"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Программа работает только в 64-разрядной Windows." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

!macro Associate EXT
  WriteRegStr HKLM "Software\Classes\.${EXT}" "" "${CLASS}"
!macroend
!macro Dissociate EXT
  ; Only what still points at this program: another one may have taken it since.
  ReadRegStr $0 HKLM "Software\Classes\.${EXT}" ""
  StrCmp $0 "${CLASS}" 0 +2
  DeleteRegKey HKLM "Software\Classes\.${EXT}"
!macroend

Section "qbedit"
  SetShellVarContext all
  !include "${FILES}\install.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\qbedit.lnk" "$INSTDIR\qbedit.exe" "" "$INSTDIR\qbedit.exe" 0

  WriteRegStr HKLM "Software\Classes\${CLASS}" "" "База вопросов «Тривикон»"
  WriteRegStr HKLM "Software\Classes\${CLASS}\DefaultIcon" "" "$INSTDIR\qbedit.exe,0"
  WriteRegStr HKLM "Software\Classes\${CLASS}\shell\open\command" "" '"$INSTDIR\qbedit.exe" "%1"'
  !insertmacro Associate qb0
  !insertmacro Associate qb1
  !insertmacro Associate qb2
  !insertmacro Associate qb3
  !insertmacro Associate qb4
  !insertmacro Associate qb5
  !insertmacro Associate qb6

  WriteRegStr HKLM "Software\qbedit-install" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "qbedit — редактор баз вопросов"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\qbedit.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Explorer shows the new file type at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Removes what was installed, file by file; the user's settings (in HKCU) and
; word list stay.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\qbedit.lnk"
  !insertmacro Dissociate qb0
  !insertmacro Dissociate qb1
  !insertmacro Dissociate qb2
  !insertmacro Dissociate qb3
  !insertmacro Dissociate qb4
  !insertmacro Dissociate qb5
  !insertmacro Dissociate qb6
  DeleteRegKey HKLM "Software\Classes\${CLASS}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\qbedit-install"
  !include "${FILES}\uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
