; The Windows installer of dosber (make windows-package): the programs, the
; fonts beside them, the toolkit's Hungarian texts, the clerk's guide and the
; licences in one folder under Program Files, start-menu entries for the
; program and the guide, and an uninstaller. The
; settings and the cards under "c:\Kalibra Bt" are the user's and stay.
; Defines: VERSION, STAGE (the installed tree), OUTFILE.
; A 64-bit installer for the 64-bit programs (it runs under a 64-bit Wine too).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

!define NAME "DOS-bérek 1992-2005"
!define GUIDE "DOS-bérek 1992-2005 – Első lépések"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\dosber"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\dosber"
InstallDirRegKey HKLM "${UNINSTKEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "dosber ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1038 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1038 "FileDescription" "${NAME} telepítő"
VIAddVersionKey /LANG=1038 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1038 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1038 "LegalCopyright" "MIT licence"

!define MUI_ICON "${STAGE}\..\dosber.ico"
!define MUI_UNICON "${STAGE}\..\dosber.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dosber.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licences\dosber\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Hungarian"

Section "dosber"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\dosber.exe" "" "$INSTDIR\dosber.exe" 0
  ; The clerk's guide opens in the browser, without the program.
  CreateShortCut "$SMPROGRAMS\${GUIDE}.lnk" "$INSTDIR\guide\elso-lepesek.html"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "The dosber developers"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\dosber.exe"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMPROGRAMS\${GUIDE}.lnk"
  ; Only what the installer put there.
  Delete "$INSTDIR\dosber.exe"
  Delete "$INSTDIR\dosber-cli.exe"
  RMDir /r "$INSTDIR\fonts"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\guide"
  RMDir /r "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTKEY}"
SectionEnd
