/*
 * Gives the components that include it the same named texts, colours and numbers. The constants
 * are inline variables, so the whole program shares one object of each, and a static object
 * defined after the include can rely on them being built. The enumerations sit inside a class only
 * for their scope: they are written as kespIConstants::GERMAN, need no object and turn into int
 * without a cast. Texts and enumerations belong together by name alone, as the line-edit kinds do
 * with the validation patterns, so a change to one side has to be carried over to the other by
 * hand.
 */
#ifndef KESPICONSTANTS_H
#define KESPICONSTANTS_H

// The shared vocabulary of the application: style-sheet colour texts, colour
// values, file endings, program and font paths, validation patterns, icon file
// names and the enumerations that several components pass between them.
// Everything here is built during static initialisation and never changed.

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

// Colour texts for style sheets. They begin with a blank; some end with ";".
inline const QString kespDARKBLUE = QStringLiteral(" rgb(61,90,139);");
// A whole declaration, property included, so it goes into a style sheet as it stands. The texts
// without "background:" hold only the colour and have to follow a property name and its colon, as
// in "color:" + kespORANGE.
inline const QString kespDARKBLUEBACKGROUND = QStringLiteral("background: rgb(61,90,139);");
inline const QString kespBLUE = QStringLiteral(" rgb(97,128,181);");
inline const QString kespLIGHTBLUE = QStringLiteral(" rgb(135,167,224);");
// No semicolon at the end, unlike the blue texts above. Whoever appends another property must put
// one in between, or the style-sheet parser takes both for one value.
inline const QString kespDarkGrey = QStringLiteral(" rgb(89,89,89)");
inline const QString kespGREY = QStringLiteral(" rgb(127,127,127)");
// Holds the grey of kespGREY, but with property and semicolon, so neither can stand in for the
// other.
inline const QString kespGREYBACKGROUND = QStringLiteral("background: rgb(127,127,127);");
inline const QString kespLIGHTGREY = QStringLiteral(" rgb(200,200,200)");
// No QColor constant below holds this grey, nor the shades of kespBLUE and kespLIGHTBLUE.
inline const QString kespLIGTHLIGHTGREY = QStringLiteral(" rgb(230,230,230)");
inline const QString kespORANGEBACKGROUND = QStringLiteral("background: rgb(248,177,51);");
inline const QString kespORANGE = QStringLiteral(" rgb(248,177,51);");

// Colour values.
inline const QColor COLOR_KESPORANGE = QColor(248, 177, 51);
// The same numbers as in the text kespDARKBLUE. Neither is derived from the other, so a new shade
// has to be entered in both, and for this blue in kespDARKBLUEBACKGROUND as well.
inline const QColor COLOR_KESPDARKBLUE = QColor(61, 90, 139);
inline const QColor COLOR_KESPDARKGRAY = QColor(89, 89, 89);
inline const QColor COLOR_KESPGRAY = QColor(127, 127, 127);
inline const QColor COLOR_KESPLIGHTGRAY = QColor(200, 200, 200);

// File endings.
inline const QString KESPPROJECTFILEENDING = QStringLiteral(".kesp");
// The endings carry their dot, whereas QFileInfo::suffix() returns a suffix without one; comparing
// the two directly never matches.
inline const QString KESPDATABSEFILEENDING = QStringLiteral(".dbx");
// Begins with the whole text of KESPDATABSEFILEENDING. A test with endsWith(".dbx") still tells
// the two apart, as "a.dbxWB" fails it, but a search for ".dbx" anywhere in the name finds both.
inline const QString WATERPOLODATABSEFILEENDING = QStringLiteral(".dbxWB");

// Labels (German; no translator exists while these are built).
inline const QString OFFENCEDEFENCECATNAME = QObject::tr("Abwehr/Angriff");
// tr() runs only once, here, so the source text itself is stored and a later change of the
// language leaves it as it is. The umlaut relies on this file being kept in UTF-8, the encoding
// tr() expects.
inline const QString MINORITYMAJORITYCATNAME = QObject::tr("Überzahl/Unterzahl");
inline const QString PROJECTSCATEGORYNAME = QObject::tr("Projekte");
inline const QString EQUALPLAYERSCATEGORYNAME = QObject::tr("Gleichzahl");
inline const QString SHOWALLTEAMS = QObject::tr("zeige alle Teams");
inline const QString NOLEAGUESELECTED = QObject::tr("keine Liga");

// Formats and programs. Program and font paths are relative to the folder of
// the executable; kespCToolResolver turns them into the files actually used.
inline const QStringList EXPORTVIDEOFORMATS = QStringList{QStringLiteral("MP4"), QStringLiteral("AVI"),
                                                          QStringLiteral("MPEG"), QStringLiteral("MOV")};
// Patterns parted by blanks, the form Qt's file filters take between their brackets. The text is
// written out here and not built from kespCVideoFileTypes::types(), so a change to that table does
// not reach it.
inline const QString VIDEOFORMATFILES = QStringLiteral("*.avi *.mp4 *.mpeg *.mpg *.mov");
// The leading ".." leaves the executable's folder: from /opt/a/bin it leads to
// /opt/a/Resources/ffprobe, and from Contents/MacOS in a macOS bundle to
// Contents/Resources/ffprobe. Without the executable's folder in front, the path would count from
// the working directory.
inline const QString FFPROBE_EXE = QStringLiteral("../Resources/ffprobe");
inline const QString FFMPEG_EXE = QStringLiteral("../Resources/ffmpeg");
// A file name of its own next to FFMPEG_EXE, so both programs can be installed side by side and
// the presence of this one can be tested by its path.
inline const QString FFMPEG_GPL_EXE = QStringLiteral("../Resources/ffmpeg_gpl");
inline const QString FONTFILE_REGULAR = QStringLiteral("../Resources/PontanoSans-Regular.ttf");
// The letter case has to match the installed file, since many file systems tell upper and lower
// case apart.
inline const QString FONTFILE_MONO = QStringLiteral("../Resources/Inconsolata-Regular.ttf");

// Date formats.
inline const QString DATETIMECONVERSION = QStringLiteral("yyyy-MM-ddThh:mm:ss");
// In Qt's date formats capital MM is the month and small mm the minute. The longer format above
// adds a literal T and the 24-hour time, as in 14:07:09, but neither milliseconds nor a time zone,
// so both are lost when a time passes through that text.
inline const QString DATECONVERSION = QStringLiteral("yyyy-MM-dd");

// Font-size texts for style sheets.
inline const QString FONTSIZESTR_8px = QStringLiteral("8px");
// A number with its unit and nothing else. The property has to go in front and a semicolon behind,
// as in "font-size:" + FONTSIZESTR_9px + ";".
inline const QString FONTSIZESTR_9px = QStringLiteral("9px");
inline const QString FONTSIZESTR_10px = QStringLiteral("10px");
inline const QString FONTSIZESTR_11px = QStringLiteral("11px");
inline const QString FONTSIZESTR_12px = QStringLiteral("12px");
// The sizes go up by one as far as 12 and by two from there, so 13 and 15 have no constant.
inline const QString FONTSIZESTR_14px = QStringLiteral("14px");
inline const QString FONTSIZESTR_16px = QStringLiteral("16px");

// Validation patterns (QRegExp syntax) of the validated line edit.
inline const QString REGEXPRESSION_TEXT = QStringLiteral("[A-Za-z0-9_()!?#.,:+\\*ÄäÜüÖöß\\-\\s]{1,}");
// The characters of REGEXPRESSION_TEXT, held to a length of 20. The set takes the German umlauts
// but no other accented letters, and no quotation mark, slash or ampersand. The \s lets tabs and
// line breaks through along with blanks. At least one character is needed, so an empty text does
// not match.
inline const QString REGEXPRESSION_NAME = QStringLiteral("[A-Za-z0-9_()!?#.,:+\\*ÄäÜüÖöß\\-\\s]{1,20}");
// The same set once more, with room for 25 characters. Each pattern is a separate text, so a
// character newly allowed here is not allowed in the others until it is added there too.
inline const QString REGEXPRESSION_CATEGORYNAME = QStringLiteral("[A-Za-z0-9_()!?#.,:+\\*ÄäÜüÖöß\\-\\s]{1,25}");
// One or two digits when the whole text is matched: "7", "07" and "12" fit, "123" and an empty
// text do not.
inline const QString REGEXPRESSION_TRIKOTNR = QStringLiteral("[0-9]\\d{0,1}");
// The same pattern as the line above, so 99 is the highest number it takes. With a constant of its
// own, its limit can change without touching the other.
inline const QString REGEXPRESSION_RESULT = QStringLiteral("[0-9]\\d{0,1}");
// A digit or a minus sign, then one or two digits: "05", "-5", "-12" and "123" fit, while "5"
// alone is too short and "-123" too long. The minus is accepted in first place only.
inline const QString REGEXPRESSION_TIME = QStringLiteral("[0-9\\-]\\d{1,2}");
// Takes neither dot, slash nor colon, so a matching name cannot bring an ending or a folder with
// it; the ending has to be added afterwards.
inline const QString REGEXPRESSION_FILENAME = QStringLiteral("[A-Za-z0-9_ÄäÜüÖöß+#\\-\\s]{1,63}");
// Allows slash, colon and question mark, which REGEXPRESSION_FILENAME refuses. A title that
// matches here may therefore still be unfit as a file name.
inline const QString REGEXPRESSION_PLAYLISTTITLE = QStringLiteral("[A-Za-z0-9_ÄäÜüÖöß+.#!?():/\\-\\s]{1,60}");

// Icon file names (bare names; the icon factory adds the resource folder).
inline const QString TOLLENDLOGO_FILE = QStringLiteral("tollendLogo.png");
// The same picture as TOLLENDLOGO_FILE, so replacing that image file changes what both names show.
inline const QString KESPLOGO_FILE = QStringLiteral("tollendLogo.png");
inline const QString VELMORALOGO_FILE = QStringLiteral("velmoraLogo.png");
inline const QString VELMORATEXT_FILE = QStringLiteral("velmoraText.png");
inline const QString PLAYICON_FILE = QStringLiteral("kespPlay.png");
inline const QString PAUSEICON_FILE = QStringLiteral("kespPause.png");
inline const QString STOPICON_FILE = QStringLiteral("kespStop.png");
inline const QString FWDICON_FILE = QStringLiteral("kespFwd.png");
inline const QString RWDICON_FILE = QStringLiteral("kespRwd.png");
inline const QString JUMPFWDICON_FILE = QStringLiteral("kespJumpEnd.png");
inline const QString JUMPRWNDICON_FILE = QStringLiteral("kespJumpStart.png");
inline const QString SOUNDICON_FILE = QStringLiteral("kespSound.png");
inline const QString MUTEICON_FILE = QStringLiteral("kespMute.png");
inline const QString UPICON_FILE = QStringLiteral("kespMoveUp.png");
inline const QString DOWNICON_FILE = QStringLiteral("kespMoveDown.png");
inline const QString TOPICON_FILE = QStringLiteral("kespUpTop.png");
inline const QString BOTTOMICON_FILE = QStringLiteral("kespDownEnd.png");
inline const QString TAGCLEARICON_FILE = QStringLiteral("kespTagClear.png");
inline const QString TAGLEFTICON_FILE = QStringLiteral("kespTagLeft.png");
inline const QString TAGRIGHTICON_FILE = QStringLiteral("kespTagRight.png");
inline const QString UPDATEICON_FILE = QStringLiteral("kespUpdate.png");
inline const QString CANCELICON_FILE = QStringLiteral("kespCancel.png");
inline const QString HOTSZENETRUEICON_FILE = QStringLiteral("kespHotSzeneTrue.png");
inline const QString HOTSZENEFALSEICON_FILE = QStringLiteral("kespHotSzeneFalse.png");
inline const QString FILTERICON_FILE = QStringLiteral("kespFilter.png");
inline const QString TAG_FILE = QStringLiteral("kespTag.png");
inline const QString DELETEGRAYICON_FILE = QStringLiteral("kespDeleteGray.png");
// Names the same file as DELETEORANGEICON_FILE near the end of the list.
inline const QString DELETEICONORANGE_FILE = QStringLiteral("kespDeleteOrange.png");
inline const QString EXPORTICON_FILE = QStringLiteral("kespExport.png");
inline const QString ADDICON_FILE = QStringLiteral("kespAdd.png");
inline const QString REMOVEICON_FILE = QStringLiteral("kespRemove.png");
inline const QString DELETEICON_FILE = QStringLiteral("kespDelete.png");
inline const QString EDITICON_FILE = QStringLiteral("kespEdit.png");
inline const QString SAVEICON_FILE = QStringLiteral("kespSave.png");
// Shares kespAdd.png with ADDICON_FILE. To give loading a video its own picture, change the name
// here and leave the image file alone, or the add icon changes too.
inline const QString LOADVIDEOICON_FILE = QStringLiteral("kespAdd.png");
inline const QString MOVELEFTICON_FILE = QStringLiteral("kespMoveLeft.png");
inline const QString MOVERIGHTICON_FILE = QStringLiteral("kespMoveRight.png");
inline const QString UNDO_FILE = QStringLiteral("kespUndo.png");
inline const QString SCREENSHOTICON_FILE = QStringLiteral("kespScreenshot.png");
inline const QString BEAMERONICON_FILE = QStringLiteral("kespBeamerOn.png");
inline const QString BEAMEROFFICON_FILE = QStringLiteral("kespBeamerOff.png");
inline const QString PAINTONICON_FILE = QStringLiteral("kespPaintOn.png");
inline const QString PAINTOFFICON_FILE = QStringLiteral("kespPaintOff.png");
inline const QString EXCELEXPORTICON_FILE = QStringLiteral("kespExcelExport.png");
// Not the file of UNCHECKED_FILE: this one is kespUncheck.png, that one kespUnchecked.png.
inline const QString UNCHECK_FILE = QStringLiteral("kespUncheck.png");
inline const QString UNDO_GRAY_FILE = QStringLiteral("kespUndoGray.png");
// Undo has a plain and a gray constant, redo only this gray one.
inline const QString REDO_GRAY_FILE = QStringLiteral("kespRedoGray.png");
inline const QString TREEVIEWICON_FILE = QStringLiteral("kespTreeView.png");
inline const QString GRIDVIEWICON_FILE = QStringLiteral("kespGridView.png");
inline const QString ADDPLAYER_FILE = QStringLiteral("kespAddPlayer.png");
inline const QString ADDCATEGORY_FILE = QStringLiteral("kespAddCategory.png");
inline const QString SHORTCUTICON_FILE = QStringLiteral("kespShortCut.png");
inline const QString SYNCTIME_FILE = QStringLiteral("kespSyncTime.png");
inline const QString EXCLAMATION_FILE = QStringLiteral("kespExclamation.png");
inline const QString QUOTATION_FILE = QStringLiteral("kespQuotation.png");
inline const QString PROGRESS_FILE = QStringLiteral("kespProgress.png");
inline const QString REPEATON_FILE = QStringLiteral("kespRepeatOn.png");
inline const QString REPEATOFF_FILE = QStringLiteral("kespRepeatOff.png");
inline const QString ADDSEPARATOR_FILE = QStringLiteral("kespAddSeparator.png");
inline const QString OPENPROJECT_FILE = QStringLiteral("kespOpenProject.png");
inline const QString NEWPROJECT_FILE = QStringLiteral("kespNewProject.png");
inline const QString ANALYSESEVERALPROJECTS_FILE = QStringLiteral("kespAnalyseSeveralProjects.png");
inline const QString SEMILIVEPROJECT_FILE = QStringLiteral("kespSemiLiveProject.png");
// The two cursor pictures are BMP files while the other names in this list end in .png, so the
// ending belongs to the constant and must not be assumed by the code that loads it.
inline const QString PAINTCURSORMASK_FILE = QStringLiteral("kespPaintCursorMask.bmp");
inline const QString PAINTCURSORWHITERED_FILE = QStringLiteral("kespPaintCursorWhiteRed.bmp");
// Orange twin of an icon named above. Only some icons have one, so the file name cannot be formed
// by a rule from the plain icon; use the constant.
inline const QString TAGLEFTICONORANGE_FILE = QStringLiteral("kespTagLeftOrange.png");
inline const QString TAGRIGHTICONORANGE_FILE = QStringLiteral("kespTagRightOrange.png");
inline const QString TAGCLEARICONORANGE_FILE = QStringLiteral("kespTagClearOrange.png");
inline const QString ADDORANGEICON_FILE = QStringLiteral("kespAddOrange.png");
inline const QString EXPORTICONORANGE_FILE = QStringLiteral("kespExportOrange.png");
inline const QString FILTERICONORANGE_FILE = QStringLiteral("kespFilterOrange.png");
inline const QString SAVEICONORANGE_FILE = QStringLiteral("kespSaveOrange.png");
inline const QString MOVELEFTICONORANGE_FILE = QStringLiteral("kespMoveLeftOrange.png");
inline const QString MOVERIGHTICONORANGE_FILE = QStringLiteral("kespMoveRightOrange.png");
inline const QString EXPORTAUTOMATION_FILE = QStringLiteral("kespExportAutomation.png");
inline const QString RECORDSTARTICON_FILE = QStringLiteral("kespRecord.png");
inline const QString RECORDPAUSEICON_FILE = QStringLiteral("kespRecordPause.png");
// From here on the drawing tools have two files each: the plain constant names the _b file and its
// _CHECKED twin the _o file. A new tool needs both constants. The three DRAW_ANIMATION names are
// single files without such a twin.
inline const QString DRAW_LINE_FILE = QStringLiteral("kespDrawLine_b.png");
inline const QString DRAW_LINE_CHECKED_FILE = QStringLiteral("kespDrawLine_o.png");
inline const QString DRAW_ARROW_FILE = QStringLiteral("kespDrawArrow_b.png");
inline const QString DRAW_ARROW_CHECKED_FILE = QStringLiteral("kespDrawArrow_o.png");
inline const QString DRAW_CURVEDARROW_FILE = QStringLiteral("kespDrawCurvedArrow_b.png");
inline const QString DRAW_CURVEDARROW_CHECKED_FILE = QStringLiteral("kespDrawCurvedArrow_o.png");
inline const QString DRAW_RECTANGLE_FILE = QStringLiteral("kespDrawRectangle_b.png");
inline const QString DRAW_RECTANGLE_CHECKED_FILE = QStringLiteral("kespDrawRectangle_o.png");
inline const QString DRAW_ELLIPSE_FILE = QStringLiteral("kespDrawEllipse_b.png");
inline const QString DRAW_ELLIPSE_CHECKED_FILE = QStringLiteral("kespDrawEllipse_o.png");
inline const QString DRAW_FREEHAND_FILE = QStringLiteral("kespDrawFreehand_b.png");
inline const QString DRAW_FREEHAND_CHECKED_FILE = QStringLiteral("kespDrawFreehand_o.png");
inline const QString DRAW_SNAKEARROW_FILE = QStringLiteral("kespDrawSnakeArrow_b.png");
inline const QString DRAW_SNAKEARROW_CHECKED_FILE = QStringLiteral("kespDrawSnakeArrow_o.png");
inline const QString DRAW_POLYGON_FILE = QStringLiteral("kespDrawPolygon_b.png");
inline const QString DRAW_POLYGON_CHECKED_FILE = QStringLiteral("kespDrawPolygon_o.png");
inline const QString DRAW_TEXT_FILE = QStringLiteral("kespDrawText_b.png");
inline const QString DRAW_TEXT_CHECKED_FILE = QStringLiteral("kespDrawText_o.png");
inline const QString DRAW_HIGHLIGHTELLIPSE_FILE = QStringLiteral("kespDrawHighlightEllipse_b.png");
inline const QString DRAW_HIGHLIGHTELLIPSE_CHECKED_FILE = QStringLiteral("kespDrawHighlightEllipse_o.png");
// The file is called kespDrawSpot, without "Circle", while the ellipse below is
// kespDrawSpotEllipse. The file name cannot be worked out from the name of the constant.
inline const QString DRAW_SPOTCIRCLE_FILE = QStringLiteral("kespDrawSpot_b.png");
inline const QString DRAW_SPOTCIRCLE_CHECKED_FILE = QStringLiteral("kespDrawSpot_o.png");
inline const QString DRAW_SPOTELLIPSE_FILE = QStringLiteral("kespDrawSpotEllipse_b.png");
inline const QString DRAW_SPOTELLIPSE_CHECKED_FILE = QStringLiteral("kespDrawSpotEllipse_o.png");
inline const QString DRAW_CHAINELLIPSE_FILE = QStringLiteral("kespDrawChainEllipse_b.png");
inline const QString DRAW_CHAINELLIPSE_CHECKED_FILE = QStringLiteral("kespDrawChainEllipse_o.png");
inline const QString DRAW_CHAINCIRCLE_FILE = QStringLiteral("kespDrawChainCircle_b.png");
inline const QString DRAW_CHAINCIRCLE_CHECKED_FILE = QStringLiteral("kespDrawChainCircle_o.png");
inline const QString DRAW_ANIMATION_FILE = QStringLiteral("kespAnimation.png");
inline const QString DRAW_ANIMATION_NEXT_FILE = QStringLiteral("kespNextFrame.png");
inline const QString DRAW_ANIMATION_PREV_FILE = QStringLiteral("kespPreviousFrame.png");
inline const QString DRAW_NAMEITEM_FILE = QStringLiteral("kespDrawNamingItem_b.png");
inline const QString DRAW_NAMEITEM_CHECKED_FILE = QStringLiteral("kespDrawNamingItem_o.png");
inline const QString DRAW_MOVEPLAYER_FILE = QStringLiteral("kespDrawMovePlayer_b.png");
inline const QString DRAW_MOVEPLAYER_CHECKED_FILE = QStringLiteral("kespDrawMovePlayer_o.png");
inline const QString DRAW_MOVEPLAYER_ARROW_FILE = QStringLiteral("kespDrawMovePlayerArrow_b.png");
inline const QString DRAW_MOVEPLAYER_ARROW_CHECKED_FILE = QStringLiteral("kespDrawMovePlayerArrow_o.png");
inline const QString DRAW_MOUSEGRAB_FILE = QStringLiteral("kespDrawMouseGrab_b.png");
inline const QString DRAW_MOUSEGRAB_CHECKED_FILE = QStringLiteral("kespDrawMouseGrab_o.png");
inline const QString TACTICS_FILE = QStringLiteral("kespTactics.png");
// Spells out "Checked" where the drawing icons use the ending _o.
inline const QString TACTICS_CHECKED_FILE = QStringLiteral("kespTacticsChecked.png");
inline const QString IMPORTDATABASE_FILE = QStringLiteral("kespImportDatabase.png");
inline const QString EXPORTDATABASE_FILE = QStringLiteral("kespExportDatabase.png");
// First of twelve names: four directions, each in blue, orange and gray. A further colour takes
// four new files.
inline const QString DROPDOWN_BLUE_FILE = QStringLiteral("kespDropDownBlue.png");
inline const QString DROPDOWN_ORANGE_FILE = QStringLiteral("kespDropDownOrange.png");
inline const QString DROPDOWN_GRAY_FILE = QStringLiteral("kespDropDownGray.png");
inline const QString DROPUP_BLUE_FILE = QStringLiteral("kespDropUpBlue.png");
inline const QString DROPUP_ORANGE_FILE = QStringLiteral("kespDropUpOrange.png");
inline const QString DROPUP_GRAY_FILE = QStringLiteral("kespDropUpGray.png");
inline const QString DROPLEFT_BLUE_FILE = QStringLiteral("kespDropLeftBlue.png");
inline const QString DROPLEFT_ORANGE_FILE = QStringLiteral("kespDropLeftOrange.png");
inline const QString DROPLEFT_GRAY_FILE = QStringLiteral("kespDropLeftGray.png");
inline const QString DROPRIGHT_BLUE_FILE = QStringLiteral("kespDropRightBlue.png");
inline const QString DROPRIGHT_ORANGE_FILE = QStringLiteral("kespDropRightOrange.png");
inline const QString DROPRIGHT_GRAY_FILE = QStringLiteral("kespDropRightGray.png");
inline const QString CHECKED_FILE = QStringLiteral("kespChecked.png");
inline const QString UNCHECKED_FILE = QStringLiteral("kespUnchecked.png");
inline const QString RADIOCHECKED_FILE = QStringLiteral("kespRadioChecked.png");
inline const QString RADIOUNCHECKED_FILE = QStringLiteral("kespRadioUnchecked.png");
// The same file as SAVEICON_FILE, just as CANCELBLACKICON_FILE below has the file of
// CANCELICON_FILE.
inline const QString SAVEBLACKICON_FILE = QStringLiteral("kespSave.png");
inline const QString CANCELBLACKICON_FILE = QStringLiteral("kespCancel.png");
inline const QString MINIMIZEICON_FILE = QStringLiteral("kespMinimize.png");
inline const QString EDITICON_GRAY_FILE = QStringLiteral("kespEditGray.png");
inline const QString COURTFULLICON_FILE = QStringLiteral("kespCourt_Full.png");
inline const QString COURTHALFICON_FILE = QStringLiteral("kespCourt_Half.png");
inline const QString COLORPICKICON_FILE = QStringLiteral("kespColorPick.png");
inline const QString COLORPICK_IMG_FILE = QStringLiteral("colorPick.png");
inline const QString LIVERECORDING_FILE = QStringLiteral("kespLiveRecording.png");
inline const QString LIVETAGGING_FILE = QStringLiteral("kespLiveTagging.png");
inline const QString DELETEORANGEICON_FILE = QStringLiteral("kespDeleteOrange.png");
// Shares kespScreenshot.png with SCREENSHOTICON_FILE.
inline const QString ICONICON_FILE = QStringLiteral("kespScreenshot.png");
inline const QString KEY1_FILE = QStringLiteral("kespKey1.png");
inline const QString KEY2_FILE = QStringLiteral("kespKey2.png");
inline const QString KEYQ_FILE = QStringLiteral("kespKeyQ.png");

// Holder of the shared enumerations; it has no instances.
class kespIConstants
{
public:
    // NOTDEFINED is 9 and not 0, so a variable that is merely zeroed reads as SOCCER; the
    // undefined state has to be set on purpose. A cast from int is defined only for 0 to 15, the
    // range of the four bits that 9 needs, so a number from outside has to be checked before it is
    // cast.
    enum KESPSPORTS {
        SOCCER = 0,
        HANDBALL = 1,
        BASKETBALL = 2,
        WATERPOLO = 3,
        HOCKEY = 4,
        NOTDEFINED = 9
    };

    // The type in which kespIConfig takes and returns the program language. The value 4 has no
    // name, so the numbers serve neither as positions in a list without gaps nor for a loop from
    // first to last.
    enum PROGRAMLANGUAGE {
        GERMAN = 0,
        ENGLISH = 1,
        FRENCH = 2,
        SPANISH = 3,
        DANISH = 5,
        SWEDISH = 6
    };

    // Each value has a REGEXPRESSION_ text with the same ending, for example LINEEDIT_TIME and
    // REGEXPRESSION_TIME. The patterns stand in another order than these numbers, and 4 is unused,
    // so a pattern has to be chosen by name and not by position. A new kind needs an entry on both
    // sides.
    enum LINEEDITTYPE : int {
        LINEEDIT_TEXT = 0,
        LINEEDIT_NAME = 1,
        LINEEDIT_TRIKOTNR = 2,
        LINEEDIT_CATEGORYNAME = 3,
        LINEEDIT_TIME = 5,
        LINEEDIT_FILENAME = 6,
        LINEEDIT_PLAYLISTTITLE = 7,
        LINEEDIT_RESULT = 8
    };

    // With int as the fixed underlying type, a cast from any int is defined, even where no name
    // exists. A switch over this type therefore has to allow for values outside 0 to 2.
    enum MESSAGETYPE : int {
        MESSAGE_NOTICE = 0,
        MESSAGE_CONFIRM = 1,
        MESSAGE_QUESTION = 2
    };

    // Counting starts at 1, so a zeroed value is none of the styles, and a list of styles that
    // starts at 0 needs the value less one as its index.
    enum TabStyle : int {
        TABSTYLE_1 = 1,
        TABSTYLE_2 = 2,
        TABSTYLE_3 = 3,
        TABSTYLE_4 = 4,
        TABSTYLE_5 = 5,
        TABSTYLE_6 = 6,
        TABSTYLE_7 = 7
    };

    // These numbers are not positions in EXPORTVIDEOFORMATS: there MPEG has index 2 and MOV index
    // 3, while here EXPORT_MOV is 2 and EXPORT_MPEG is 3. Translate by name. EXPORT_IPHONE and
    // EXPORT_IPAD have no entry in that list, so 4 and 5 would run past its end.
    enum EXPORTVIDEOFORMAT {
        EXPORT_MP4 = 0,
        EXPORT_AVI = 1,
        EXPORT_MOV = 2,
        EXPORT_MPEG = 3,
        EXPORT_IPHONE = 4,
        EXPORT_IPAD = 5
    };

    // Plain numbers and not bits, so two orders cannot be combined with "or": SORT_CATEGORIES |
    // SORT_TEAMS is 3, which is SORT_TEAMS_REVERSE. Only the team order has a reversed value.
    enum SORTTYPE {
        SORT_TAGELEMENT_ID = 0,
        SORT_CATEGORIES = 1,
        SORT_TEAMS = 2,
        SORT_TEAMS_REVERSE = 3,
        SORT_TAGELEMENT_MAINCATEGORY = 4,
        SORT_LEAGUES = 5
    };

    // Kind of a scene-data identifier. The range values come first; the
    // identifier generator also creates identifiers of the other kinds.
    enum DataType {
        // The kinds lie between 10 and 99 and none is 0, so a zeroed DataType equals no kind, not
        // even DATATYPE_UNKNOWN.
        DATATYPE_CATEGORY = 10,
        DATATYPE_MAINCATEGORY = 11,
        DATATYPE_SUBCATEGORY = 12,
        DATATYPE_TEAM = 21,
        DATATYPE_TEAMOFFENCECATEGORY = 22,
        DATATYPE_TEAMOFFENCECATEGORY2 = 23,
        DATATYPE_TEAMMAJORITYCATEGORY = 24,
        DATATYPE_TEAMMAJORITYCATEGORY2 = 25,
        DATATYPE_TEAMMEMBER = 26,
        DATATYPE_LEAGUE = 27,
        DATATYPE_TAGELEMENT = 30,
        // A different kind from DATATYPE_TEAMMAJORITYCATEGORY, which is 24; in the same way 32
        // below is not 22. Code that means both has to test for both.
        DATATYPE_MAJORITYCATEGORY = 31,
        DATATYPE_OFFENCECATEGORY = 32,
        DATATYPE_PROJECTCATEGORY = 40,
        DATATYPE_SCIENTIFICCATEGORY = 70,
        DATATYPE_RESTRICTEDCATEGORY = 80,
        DATATYPE_COURTCATEGORY = 90,
        // The highest value, which sets the range for a defined cast from int: 99 needs seven
        // bits, so 0 to 127.
        DATATYPE_UNKNOWN = 99
    };

private:
    kespIConstants() = delete;
};

#endif // KESPICONSTANTS_H
