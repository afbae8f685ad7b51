/*
 * Turns an icon number into a picture path and, on request, into a pixmap or icon. createIcon()
 * and getIcon() both go through getButtonIconFile(), which asks the virtual getIconDir() for the
 * folder and passes it to the static getIconFile(), where the number is looked up in one shared
 * table. A derived factory can therefore switch to another set of pictures by overriding the
 * folder alone, as long as that folder uses the same file names.
 */
#include "kespCIconFactory.h"

#include "kespCLogService.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

#include <QHash>

namespace {
// The closing slash is needed because getIconFile() joins folder and file name without adding a
// separator.
const QString normalIconDir = QStringLiteral("://Resources/kespIcons/");

// Maps the numeric value of an IconType to its file name. The table is built on the first call and
// lives until the program ends, so the returned reference stays valid. It stores pointers to the
// name constants, not copies; a name is read when a path is built. The numbers have gaps, for
// example between 19 and 21, so a lookup must be ready to find nothing.
const QHash<int, const QString*>& iconFiles()
{
    // A key must equal the IconType value it serves, since the lookup casts the type to int. If a
    // number is entered twice, the later entry replaces the earlier one without any message.
    static const QHash<int, const QString*> files = {
        {0, &TOLLENDLOGO_FILE},
        {1, &KESPLOGO_FILE},
        {2, &VELMORALOGO_FILE},
        {3, &VELMORATEXT_FILE},
        {11, &PLAYICON_FILE},
        {12, &PAUSEICON_FILE},
        {13, &STOPICON_FILE},
        {14, &FWDICON_FILE},
        {15, &RWDICON_FILE},
        {16, &JUMPFWDICON_FILE},
        {17, &JUMPRWNDICON_FILE},
        {18, &SOUNDICON_FILE},
        {19, &MUTEICON_FILE},
        {21, &UPICON_FILE},
        {22, &DOWNICON_FILE},
        {23, &TOPICON_FILE},
        {24, &BOTTOMICON_FILE},
        {25, &TAGCLEARICON_FILE},
        {31, &TAGLEFTICON_FILE},
        {32, &TAGRIGHTICON_FILE},
        {33, &UPDATEICON_FILE},
        {34, &CANCELICON_FILE},
        {35, &HOTSZENETRUEICON_FILE},
        {36, &HOTSZENEFALSEICON_FILE},
        {37, &FILTERICON_FILE},
        {38, &TAG_FILE},
        {39, &DELETEGRAYICON_FILE},
        {40, &DELETEICONORANGE_FILE},
        {41, &EXPORTICON_FILE},
        {42, &ADDICON_FILE},
        {43, &REMOVEICON_FILE},
        {44, &DELETEICON_FILE},
        {45, &EDITICON_FILE},
        {46, &SAVEICON_FILE},
        {47, &LOADVIDEOICON_FILE},
        {48, &MOVELEFTICON_FILE},
        {49, &MOVERIGHTICON_FILE},
        {50, &UNDO_FILE},
        {51, &SCREENSHOTICON_FILE},
        {52, &BEAMERONICON_FILE},
        {53, &BEAMEROFFICON_FILE},
        {54, &PAINTONICON_FILE},
        {55, &PAINTOFFICON_FILE},
        {56, &EXCELEXPORTICON_FILE},
        {57, &UNCHECK_FILE},
        {58, &UNDO_GRAY_FILE},
        {59, &REDO_GRAY_FILE},
        {61, &TREEVIEWICON_FILE},
        {62, &GRIDVIEWICON_FILE},
        {63, &ADDPLAYER_FILE},
        {64, &ADDCATEGORY_FILE},
        {65, &SHORTCUTICON_FILE},
        {66, &SYNCTIME_FILE},
        {71, &EXCLAMATION_FILE},
        {72, &QUOTATION_FILE},
        {73, &PROGRESS_FILE},
        {81, &REPEATON_FILE},
        {82, &REPEATOFF_FILE},
        {83, &ADDSEPARATOR_FILE},
        {91, &OPENPROJECT_FILE},
        {92, &NEWPROJECT_FILE},
        {93, &ANALYSESEVERALPROJECTS_FILE},
        {94, &SEMILIVEPROJECT_FILE},
        {101, &PAINTCURSORMASK_FILE},
        {102, &PAINTCURSORWHITERED_FILE},
        {201, &TAGLEFTICONORANGE_FILE},
        {202, &TAGRIGHTICONORANGE_FILE},
        {203, &TAGCLEARICONORANGE_FILE},
        {204, &ADDORANGEICON_FILE},
        {205, &EXPORTICONORANGE_FILE},
        {206, &FILTERICONORANGE_FILE},
        {207, &SAVEICONORANGE_FILE},
        {208, &DELETEICONORANGE_FILE},
        {209, &MOVELEFTICONORANGE_FILE},
        {210, &MOVERIGHTICONORANGE_FILE},
        {211, &EXPORTAUTOMATION_FILE},
        {220, &RECORDSTARTICON_FILE},
        {221, &RECORDPAUSEICON_FILE},
        {400, &DRAW_LINE_FILE},
        {401, &DRAW_LINE_CHECKED_FILE},
        {402, &DRAW_ARROW_FILE},
        {403, &DRAW_ARROW_CHECKED_FILE},
        {406, &DRAW_CURVEDARROW_FILE},
        {407, &DRAW_CURVEDARROW_CHECKED_FILE},
        {408, &DRAW_RECTANGLE_FILE},
        {409, &DRAW_RECTANGLE_CHECKED_FILE},
        {410, &DRAW_ELLIPSE_FILE},
        {411, &DRAW_ELLIPSE_CHECKED_FILE},
        {412, &DRAW_FREEHAND_FILE},
        {413, &DRAW_FREEHAND_CHECKED_FILE},
        {414, &DRAW_SNAKEARROW_FILE},
        {415, &DRAW_SNAKEARROW_CHECKED_FILE},
        {416, &DRAW_POLYGON_FILE},
        {417, &DRAW_POLYGON_CHECKED_FILE},
        {418, &DRAW_TEXT_FILE},
        {419, &DRAW_TEXT_CHECKED_FILE},
        {420, &DRAW_HIGHLIGHTELLIPSE_FILE},
        {421, &DRAW_HIGHLIGHTELLIPSE_CHECKED_FILE},
        {422, &DRAW_SPOTCIRCLE_FILE},
        {423, &DRAW_SPOTCIRCLE_CHECKED_FILE},
        {424, &DRAW_SPOTELLIPSE_FILE},
        {425, &DRAW_SPOTELLIPSE_CHECKED_FILE},
        {426, &DRAW_CHAINELLIPSE_FILE},
        {427, &DRAW_CHAINELLIPSE_CHECKED_FILE},
        {428, &DRAW_CHAINCIRCLE_FILE},
        {429, &DRAW_CHAINCIRCLE_CHECKED_FILE},
        {450, &DRAW_ANIMATION_FILE},
        {451, &DRAW_ANIMATION_NEXT_FILE},
        {452, &DRAW_ANIMATION_PREV_FILE},
        {453, &DRAW_NAMEITEM_FILE},
        {454, &DRAW_NAMEITEM_CHECKED_FILE},
        {460, &DRAW_MOVEPLAYER_FILE},
        {461, &DRAW_MOVEPLAYER_CHECKED_FILE},
        {462, &DRAW_MOVEPLAYER_ARROW_FILE},
        {463, &DRAW_MOVEPLAYER_ARROW_CHECKED_FILE},
        {470, &DRAW_MOUSEGRAB_FILE},
        {471, &DRAW_MOUSEGRAB_CHECKED_FILE},
        {500, &TACTICS_FILE},
        {501, &TACTICS_CHECKED_FILE},
        {520, &IMPORTDATABASE_FILE},
        {521, &EXPORTDATABASE_FILE},
        {600, &DROPDOWN_BLUE_FILE},
        {601, &DROPDOWN_ORANGE_FILE},
        {602, &DROPDOWN_GRAY_FILE},
        {603, &DROPUP_BLUE_FILE},
        {604, &DROPUP_ORANGE_FILE},
        {605, &DROPUP_GRAY_FILE},
        {606, &DROPLEFT_BLUE_FILE},
        {607, &DROPLEFT_ORANGE_FILE},
        {608, &DROPLEFT_GRAY_FILE},
        {609, &DROPRIGHT_BLUE_FILE},
        {610, &DROPRIGHT_ORANGE_FILE},
        {611, &DROPRIGHT_GRAY_FILE},
        {650, &CHECKED_FILE},
        {651, &UNCHECKED_FILE},
        {652, &RADIOCHECKED_FILE},
        {653, &RADIOUNCHECKED_FILE},
        {700, &SAVEBLACKICON_FILE},
        {701, &CANCELBLACKICON_FILE},
        {702, &MINIMIZEICON_FILE},
        {703, &EDITICON_GRAY_FILE},
        {704, &COURTFULLICON_FILE},
        {705, &COURTHALFICON_FILE},
        {800, &COLORPICKICON_FILE},
        {801, &COLORPICK_IMG_FILE},
        {900, &LIVERECORDING_FILE},
        {901, &LIVETAGGING_FILE},
    };
    return files;
}
} // namespace

kespCIconFactory::kespCIconFactory() = default;
kespCIconFactory::~kespCIconFactory() = default;

QString kespCIconFactory::getIconDir()
{
    return normalIconDir;
}

// Being static, this cannot ask getIconDir() and relies on the folder it is given, which must end
// in a slash. Type 11 with an empty folder gives "://Resources/kespIcons/" followed by the text of
// PLAYICON_FILE; with "://Resources/kespIcons/pressed/" the same name is looked for among the
// pressed pictures.
QString kespCIconFactory::getIconFile(IconType type, QString folder)
{
    kespCLogService log;
    QString path = folder.isEmpty() ? normalIconDir : folder;
    // constFind() leaves the shared table unchanged when the number is missing, and the end
    // iterator must be ruled out before it is dereferenced below.
    const auto it = iconFiles().constFind(static_cast<int>(type));
    if (it == iconFiles().constEnd()) {
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("icon filedirectory for type") + QString::number(static_cast<int>(type))
                              + QStringLiteral(" not found"));
        // The result is not empty, so callers can't detect the failure by testing for an empty
        // string. A QPixmap loaded from this bare folder path is null.
        return path;
    }
    // The first star yields the stored pointer, the second the file name it points to.
    return path + **it;
}

// Not virtual itself, yet it follows the object's real class through getIconDir(): called on a
// kespCIconPushFactory it returns a path in the pressed folder.
QString kespCIconFactory::getButtonIconFile(IconType type)
{
    return getIconFile(type, getIconDir());
}

// Each call allocates a new pixmap that the caller owns and must delete, as kespCMessageBox does
// once its label has taken a copy. If the file can't be loaded the pointer is still valid, but the
// pixmap is null.
QPixmap* kespCIconFactory::createIcon(IconType type)
{
    kespEnsureResources();
    return new QPixmap(getButtonIconFile(type));
}

// Unlike createIcon(), this returns by value, so the caller has nothing to delete.
QIcon kespCIconFactory::getIcon(IconType type)
{
    kespEnsureResources();
    return QIcon(getButtonIconFile(type));
}
