; The Windows installer of the Quorvex plug-ins, built by tools/package.sh:
;   makensis -DVERSION=1.0.2 -DARCH=x64|x86 -DFILES=<staged folder> -DLISTS=<lists.nsh>
;            -DOUTFILE=<setup.exe> installer.nsi
;
; Components, each optional: CLAP into Common Files\CLAP, VST 3 bundles into
; Common Files\VST3, VST 2 libraries into a folder the user picks (the
; installation folder, /D= when silent). The 32-bit installer uses the 32-bit
; Common Files. The uninstaller and the manual live in Program Files\Quorvex;
; the uninstaller removes exactly the files the installer put down, and a
; folder only when the installer made it and it is empty again.
;
; Silent use: setup.exe /S [/D=VST2-FOLDER] [/NOCLAP] [/NOVST3] [/NOVST2]
;             Uninstall.exe /S

Unicode true
!if "${ARCH}" == "x64"
  Target amd64-unicode
  !define COMMON "$COMMONFILES64"
  !define PROGRAMS "$PROGRAMFILES64"
  !define REGVIEW 64
  !define TITLE "Quorvex ${VERSION} (64-bit)"
  !define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvex"
  !define APPFOLDER "Quorvex"
!else
  Target x86-unicode
  !define COMMON "$COMMONFILES32"
  !define PROGRAMS "$PROGRAMFILES32"
  !define REGVIEW 32
  !define TITLE "Quorvex ${VERSION} (32-bit)"
  !define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvex (32-bit)"
  !define APPFOLDER "Quorvex (32-bit)"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include "${LISTS}"

Name "${TITLE}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
InstallDir "${COMMON}\VST2"
; An earlier installation's VST 2 folder is the default (/D= still wins).
InstallDirRegKey HKLM "${UNINSTKEY}" "Vst2Folder"
BrandingText "Norvu"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quorvex"
VIAddVersionKey "CompanyName" "Norvu"
VIAddVersionKey "FileDescription" "${TITLE} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "2026 Norvu"

Var AppDir        ; Program Files\Quorvex: uninstaller and manual
Var PrevVst2      ; the VST 2 folder of an earlier installation, if any
Var Flag

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipVst2Folder
!define MUI_DIRECTORYPAGE_TEXT_TOP "The VST 2 plug-ins (quorvex.dll and its three siblings) go into this folder. Pick the folder your host scans for VST 2 plug-ins. The CLAP and VST 3 plug-ins go into the shared folders every host scans, ${COMMON}\CLAP and ${COMMON}\VST3."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST 2 plug-in folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Sets the registry value NAME to 1 when FOLDER does not exist yet (the
; installer is about to make it), keeping a 1 an earlier installation left.
!macro NoteNewFolder FOLDER NAME
  ${IfNot} ${FileExists} "${FOLDER}\*.*"
    WriteRegDWORD HKLM "${UNINSTKEY}" "${NAME}" 1
  ${EndIf}
!macroend

; Removes the VST 2 folder named in the registry and the folders above it
; up to the outermost one the installer made, each only when empty.
!macro RemoveMadeVst2FoldersBody
  ReadRegStr $0 HKLM "${UNINSTKEY}" "Vst2Folder"
  ReadRegStr $1 HKLM "${UNINSTKEY}" "Vst2MadeFrom"
  ${If} $1 != ""
    ${DoWhile} $0 != ""
      RMDir "$0"
      ${If} $0 == $1
        ${Break}
      ${EndIf}
      ${GetParent} "$0" $0
    ${Loop}
  ${EndIf}
  DeleteRegValue HKLM "${UNINSTKEY}" "Vst2MadeFrom"
!macroend
Function RemoveMadeVst2Folders
  !insertmacro RemoveMadeVst2FoldersBody
FunctionEnd
Function un.RemoveMadeVst2Folders
  !insertmacro RemoveMadeVst2FoldersBody
FunctionEnd

Section "CLAP plug-ins" SecClap
  !insertmacro NoteNewFolder "${COMMON}\CLAP" "CreatedClapFolder"
  !insertmacro InstallClap "${COMMON}\CLAP"
  WriteRegDWORD HKLM "${UNINSTKEY}" "Clap" 1
SectionEnd

Section "VST 3 plug-ins" SecVst3
  !insertmacro NoteNewFolder "${COMMON}\VST3" "CreatedVst3Folder"
  !insertmacro InstallVst3 "${COMMON}\VST3"
  WriteRegDWORD HKLM "${UNINSTKEY}" "Vst3" 1
SectionEnd

Section "VST 2 plug-ins" SecVst2
  ; An upgrade into another folder takes the plug-ins out of the old one.
  ${If} $PrevVst2 != ""
  ${AndIf} $PrevVst2 != $INSTDIR
    !insertmacro RemoveVst2 "$PrevVst2"
    Call RemoveMadeVst2Folders
  ${EndIf}
  ; The outermost folder on the way to the VST 2 folder that does not exist
  ; yet: the uninstaller removes the folders up to it when they are empty.
  StrCpy $0 "$INSTDIR"
  StrCpy $1 ""
  ${DoWhile} $0 != ""
    ${If} ${FileExists} "$0\*.*"
      ${Break}
    ${EndIf}
    StrCpy $1 "$0"
    ${GetParent} "$0" $0
  ${Loop}
  ${If} $1 != ""
    WriteRegStr HKLM "${UNINSTKEY}" "Vst2MadeFrom" "$1"
  ${EndIf}
  !insertmacro InstallVst2 "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTKEY}" "Vst2" 1
  WriteRegStr HKLM "${UNINSTKEY}" "Vst2Folder" "$INSTDIR"
SectionEnd

Section "-Manual and uninstaller"
  !insertmacro InstallManual "$AppDir\Manual"
  SetOutPath "$AppDir"
  WriteUninstaller "$AppDir\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "Norvu"
  WriteRegStr HKLM "${UNINSTKEY}" "URLInfoAbout" "https://norvu.com"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$AppDir"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$AppDir\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$AppDir\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
  ${GetSize} "$AppDir" "/S=0K" $0 $1 $2
  IntOp $Flag 0 + 0
  ${If} ${SectionIsSelected} ${SecClap}
    SectionGetSize ${SecClap} $Flag
  ${EndIf}
  IntOp $0 $0 + $Flag
  ${If} ${SectionIsSelected} ${SecVst3}
    SectionGetSize ${SecVst3} $Flag
    IntOp $0 $0 + $Flag
  ${EndIf}
  ${If} ${SectionIsSelected} ${SecVst2}
    SectionGetSize ${SecVst2} $Flag
    IntOp $0 $0 + $Flag
  ${EndIf}
  WriteRegDWORD HKLM "${UNINSTKEY}" "EstimatedSize" $0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClap} "The four plug-ins as CLAP plug-ins, in ${COMMON}\CLAP."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3} "The four plug-ins as VST 3 bundles, in ${COMMON}\VST3."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst2} "The four plug-ins as VST 2 libraries, in a folder you pick next."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetRegView ${REGVIEW}
  StrCpy $AppDir "${PROGRAMS}\${APPFOLDER}"
  ; An earlier installation's VST 2 folder, left when another is chosen now.
  ReadRegStr $PrevVst2 HKLM "${UNINSTKEY}" "Vst2Folder"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOCLAP" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecClap}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/NOVST3" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecVst3}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/NOVST2" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecVst2}
  ${EndIf}
FunctionEnd

Function SkipVst2Folder
  ${IfNot} ${SectionIsSelected} ${SecVst2}
    Abort
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView ${REGVIEW}
FunctionEnd

; Removes what a component put down, then its folder if the installer made it.
!macro UnRemove STEM FOLDER FLAG CREATED
  ReadRegDWORD $Flag HKLM "${UNINSTKEY}" "${FLAG}"
  ${If} $Flag == 1
    !insertmacro Remove${STEM} "${FOLDER}"
    ReadRegDWORD $Flag HKLM "${UNINSTKEY}" "${CREATED}"
    ${If} $Flag == 1
      RMDir "${FOLDER}"
    ${EndIf}
  ${EndIf}
!macroend

Section "Uninstall"
  ; Files a user already deleted by hand are simply skipped.
  !insertmacro UnRemove Clap "${COMMON}\CLAP" "Clap" "CreatedClapFolder"
  !insertmacro UnRemove Vst3 "${COMMON}\VST3" "Vst3" "CreatedVst3Folder"
  ReadRegStr $PrevVst2 HKLM "${UNINSTKEY}" "Vst2Folder"
  ReadRegDWORD $Flag HKLM "${UNINSTKEY}" "Vst2"
  ${If} $PrevVst2 != ""
  ${AndIf} $Flag == 1
    !insertmacro RemoveVst2 "$PrevVst2"
    Call un.RemoveMadeVst2Folders
  ${EndIf}
  !insertmacro RemoveManual "$INSTDIR\Manual"
  RMDir "$INSTDIR\Manual"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTKEY}"
SectionEnd
