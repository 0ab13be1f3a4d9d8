/*
 * Builds a hidden widget holding named template widgets: panels, flat buttons, tray buttons,
 * images, labels, an input, a document tree and a help memo. It styles them from skin/skin.json
 * under the program folder and copies their look onto the application's own widgets on request.
 * The constructor creates and styles the templates in LoadSkinData, then spreads the top band's
 * colours, loads the file-type pictures and finally the logos, which overwrite any logo picture
 * the skin names. The Assign methods copy from a template found by name; the Get and Template
 * methods hand out pictures, colours and the templates themselves. Every template is created even
 * when the skin file cannot be read.
 */
#include "foundation/gui/F_Skin.h"

#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/QynImageList.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// Texts of the skin data, listed here so that the translation tools collect them.
[[maybe_unused]] const char *const SkinTexts[] = {QT_TRID_NOOP("Documents"),
                                                  QT_TRID_NOOP("Corbeille")};

// Parallel arrays: the logo file at index i goes into the image template at the same index, and
// LoadLogos walks their three entries.
const char *const LogoFiles[] = {"LoginLogo.png", "MainLogo.png", "UpdateLogo.png"};
const char *const LogoTemplates[] = {"ImgLoginLogo", "ImgMainLogo", "ImgUpdateLogo"};

// Parses colour text with QColor::fromString. A missing, non-string or unparsable value gives
// i_Default, which is itself an invalid colour when omitted. E.g. "#ff0000" gives red, and ""
// gives the default.
QColor ToColor(const QJsonValue &i_Value, const QColor &i_Default = QColor())
{
    const QColor color = QColor::fromString(i_Value.toString());
    return color.isValid() ? color : i_Default;
}

// Font and colour read from a skin "font" object; Valid is false when that object is absent or
// empty. Panels, flat buttons and tray buttons use the result only when Valid; labels, the input,
// the tree and the memo take it as returned.
struct TSkinFont
{
    QFont Font;
    QColor Color;
    bool Valid = false;
};

TSkinFont ToFont(const QJsonValue &i_Value, const QStringList &i_Fallback)
{
    TSkinFont result;
    const QJsonObject o = i_Value.toObject();
    if (o.isEmpty())
        return result;
    // The skin's own family comes first and the shared fallback families after it. E.g.
    // {"family":"F","px":14} with fallback [G] gives F then G at 14 pixels, not bold, not
    // underlined, in black.
    QStringList families{o.value("family").toString()};
    families += i_Fallback;
    result.Font.setFamilies(families);
    result.Font.setPixelSize(o.value("px").toInt(12));
    result.Font.setBold(o.value("bold").toBool());
    result.Font.setUnderline(o.value("underline").toBool());
    result.Color = ToColor(o.value("color"), Qt::black);
    result.Valid = true;
    return result;
}

// Sets all three text roles, so the colour holds whether the widget draws its text as window text
// (labels), edit text or button text.
void SetTextColor(QWidget *io_Widget, const QColor &i_Color)
{
    QPalette pal = io_Widget->palette();
    pal.setColor(QPalette::WindowText, i_Color);
    pal.setColor(QPalette::Text, i_Color);
    pal.setColor(QPalette::ButtonText, i_Color);
    io_Widget->setPalette(pal);
}

// Gives the horizontal part only. Anything but "center" or "right", the empty string included,
// gives left; callers add a vertical flag where they need one.
Qt::Alignment ToAlignment(const QString &i_Str)
{
    if (i_Str == "center")
        return Qt::AlignHCenter;
    if (i_Str == "right")
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Same rule as ToAlignment: any text but "right", "top" or "bottom" puts the glyph on the left.
TeGlyphLayout ToLayout(const QString &i_Str)
{
    if (i_Str == "right")
        return TeGlyphLayout::Right;
    if (i_Str == "top")
        return TeGlyphLayout::Top;
    if (i_Str == "bottom")
        return TeGlyphLayout::Bottom;
    return TeGlyphLayout::Left;
}

// Takes exactly four integers in QMargins order (left, top, right, bottom), e.g. [2,4,2,4]. An
// array of any other length gives zero margins.
QMargins ToMargins(const QJsonValue &i_Value)
{
    const QJsonArray a = i_Value.toArray();
    if (a.size() != 4)
        return {};
    return QMargins(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

// Takes a two-integer [width, height] array; anything else gives i_Default.
QSize ToSize(const QJsonValue &i_Value, const QSize &i_Default)
{
    const QJsonArray a = i_Value.toArray();
    if (a.size() != 2)
        return i_Default;
    return QSize(a[0].toInt(), a[1].toInt());
}

} // namespace

TFrmSkin::TFrmSkin(QWidget *i_Parent, const QString &i_StrProgramFolder)
    : QWidget(i_Parent)
{
    setObjectName("FrmSkin");
    // Hidden from the start, as this widget only serves as a store of templates.
    hide();
    // An empty folder stands for the application's folder. A '/' is added when missing because
    // Picture appends relative paths straight onto it.
    m_StrProgramFolder = i_StrProgramFolder.isEmpty()
                             ? QCoreApplication::applicationDirPath() + QLatin1Char('/')
                             : i_StrProgramFolder;
    if (!m_StrProgramFolder.endsWith(QLatin1Char('/')))
        m_StrProgramFolder += QLatin1Char('/');
    // Must come first: it creates every template that the lines below and LoadLogos look up by
    // name, so these lookups never return nullptr.
    LoadSkinData();
    // The logo panels and the coloured title band follow the top band.
    const TQynDegrade top = m_Panels.value("MainPanTop")->Degrade();
    // Copied after the skin is read, so the degrade the skin gives these three panels is replaced
    // by the top band's; their bevels and fonts stay as read.
    for (const char *name : {"MainPanLogo", "MainPanAdjustScan", "panColoredDialogTop"})
        m_Panels.value(name)->SetDegrade(top);
    // Logos come last, so a logo file found in the program folder overrides any picture the skin
    // data set on those image templates.
    LoadFileTypePictures();
    LoadLogos();
}

TFrmSkin::~TFrmSkin() = default;

// Paths are relative to the program folder. An empty path gives a null pixmap without touching the
// disk, and so does a file that cannot be loaded.
QPixmap TFrmSkin::Picture(const QString &i_StrRelativePath) const
{
    if (i_StrRelativePath.isEmpty())
        return {};
    return QPixmap(m_StrProgramFolder + i_StrRelativePath);
}

// Creates every template by name, then reads the skin file section by section; in each section, a
// key that names no template is skipped. The image lists must be read before the tray buttons,
// which look their glyph lists up by name. m_bDataLoaded is set only after the whole file has been
// read.
void TFrmSkin::LoadSkinData()
{
    // Every template exists even without skin data, so that windows never meet a null one.
    static const char *const panelNames[] = {"MainPanAll",
                                             "MainPanTop",
                                             "MainPanLogo",
                                             "MainPanAdjustScan",
                                             "MainPanClient",
                                             "MainPanBooks",
                                             "MainPanView",
                                             "MainPanViewAction",
                                             "MainPanImage",
                                             "MainPanGEDMetadata",
                                             "PanHelp",
                                             "PanReadOnlyDoc",
                                             "LoginPanTop",
                                             "LoginPanContent",
                                             "LoginPanInput",
                                             "PanDialogTop",
                                             "PanDialogContent",
                                             "PanDialogBottom",
                                             "panColoredDialogTop",
                                             "PanColoredDialogContent"};
    for (const char *name : panelNames) {
        auto *panel = new TQynCyPanel(this);
        panel->setObjectName(name);
        m_Panels.insert(name, panel);
    }
    static const char *const buttonNames[] = {"BtConnecter",       "btShowPassword",
                                              "btConfigProxy",     "BtSelectDossier",
                                              "btScanner",         "btEnvoyer",
                                              "btOnlineHelp",      "BtUser",
                                              "BtSelectCabinet",   "BtConfig",
                                              "BtRotationGauche",  "BtRotationDroite",
                                              "btImageProcessing", "btGEDApplyToMetadatas",
                                              "BtGED_RAZType",     "btOnlineStore",
                                              "BtDiscretClose",    "BtClose",
                                              "BtModalOk",         "BtModalCancel"};
    for (const char *name : buttonNames) {
        auto *button = new TQynCyFlatButton(this);
        button->setObjectName(name);
        m_Buttons.insert(name, button);
    }
    for (const char *name : {"ATraiter", "Bannette", "BannetteGED", "BtTrash"}) {
        auto *button = new TQynCyFlatGriddedButton(this);
        button->setObjectName(name);
        m_TrayButtons.insert(name, button);
    }
    static const char *const imageNames[] = {
        "ImgHelp",         "ImgReadOnlyDoc", "ImgLoginLogo",
        "ImgMainLogo",     "ImgUpdateLogo",  "ImgLogoSmall",
        "ImgContraste",    "ImgLuminosite",  "ImgContrastProcessing",
        "ImgBackgroundBig"};
    for (const char *name : imageNames) {
        auto *image = new TQynImage(this);
        image->setObjectName(name);
        m_Images.insert(name, image);
    }
    for (const char *name : {"lblGeneric", "lblDiscrete", "lblTitle"}) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        m_Labels.insert(name, label);
    }
    m_tbInput = new QLineEdit(this);
    m_tbInput->setObjectName("tbInput");
    m_TreeViewDoc = new QTreeWidget(this);
    m_TreeViewDoc->setObjectName("TreeViewDoc");
    m_mmHelp = new QPlainTextEdit(this);
    m_mmHelp->setObjectName("mmHelp");
    // Explicitly hidden children stay hidden even if the skin widget itself is shown.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->hide();

    QFile file(m_StrProgramFolder + "skin/skin.json");
    QJsonParseError error{};
    const QJsonDocument doc = file.open(QIODevice::ReadOnly)
                                  ? QJsonDocument::fromJson(file.readAll(), &error)
                                  : QJsonDocument();
    // A missing file, a parse error or a top-level value that is not an object all end here. The
    // templates keep their defaults and m_bDataLoaded is not set.
    if (!doc.isObject()) {
        // The windows keep their built-in look: only colours and pictures are missing.
        QynTrace(QStringLiteral("!!! skin data unreadable: %1 %2")
                     .arg(file.fileName(), error.errorString()));
        return;
    }
    const QJsonObject root = doc.object();
    QStringList fallback;
    // These families go after each font's own family, in file order.
    for (const QJsonValue &v : root.value("fallbackFamilies").toArray())
        fallback << v.toString();

    const QJsonObject panels = root.value("panels").toObject();
    for (auto it = panels.begin(); it != panels.end(); ++it) {
        TQynCyPanel *panel = m_Panels.value(it.key());
        if (!panel)
            continue;
        const QJsonObject o = it.value().toObject();
        // colorTo defaults to color, so a panel with only "color" gets a flat fill:
        // {"color":"#ffffff"} gives white to white. With no "color" at all, the panel is white.
        const QColor color = ToColor(o.value("color"), Qt::white);
        panel->SetDegrade({color, ToColor(o.value("colorTo"), color)});
        for (const QJsonValue &b : o.value("bevels").toArray()) {
            const QJsonObject bo = b.toObject();
            // The letters of "sides" choose the edges, e.g. "LB" draws the left and bottom only.
            // The highlight defaults to white, the shadow to gray and the width to 1.
            const QString sides = bo.value("sides").toString();
            TQynBevel bevel;
            bevel.DrawLeft = sides.contains('L');
            bevel.DrawTop = sides.contains('T');
            bevel.DrawRight = sides.contains('R');
            bevel.DrawBottom = sides.contains('B');
            bevel.HighlightColor = ToColor(bo.value("highlight"), Qt::white);
            bevel.ShadowColor = ToColor(bo.value("shadow"), Qt::gray);
            bevel.Width = bo.value("width").toInt(1);
            panel->AddBevel(bevel);
        }
        const TSkinFont font = ToFont(o.value("font"), fallback);
        if (font.Valid) {
            panel->setFont(font.Font);
            panel->SetFontColor(font.Color);
        }
    }

    const QJsonObject labels = root.value("labels").toObject();
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        if (QLabel *label = m_Labels.value(it.key())) {
            const TSkinFont font = ToFont(it.value().toObject().value("font"), fallback);
            label->setFont(font.Font);
            SetTextColor(label, font.Color);
            // Vertical centring is always added to the skin's horizontal alignment.
            label->setAlignment(ToAlignment(it.value().toObject().value("align").toString()) |
                                Qt::AlignVCenter);
        }
    }
    const TSkinFont inputFont = ToFont(root.value("tbInput").toObject().value("font"), fallback);
    m_tbInput->setFont(inputFont.Font);
    SetTextColor(m_tbInput, inputFont.Color);
    m_tbInput->setFrame(false);

    const QJsonObject tree = root.value("TreeViewDoc").toObject();
    const TSkinFont treeFont = ToFont(tree.value("font"), fallback);
    m_TreeViewDoc->setFont(treeFont.Font);
    QPalette treePalette = m_TreeViewDoc->palette();
    treePalette.setColor(QPalette::Base, ToColor(tree.value("color"), Qt::white));
    treePalette.setColor(QPalette::Text, treeFont.Color);
    m_TreeViewDoc->setPalette(treePalette);

    const QJsonObject memo = root.value("mmHelp").toObject();
    const TSkinFont memoFont = ToFont(memo.value("font"), fallback);
    m_mmHelp->setFont(memoFont.Font);
    QPalette memoPalette = m_mmHelp->palette();
    memoPalette.setColor(QPalette::Base, ToColor(memo.value("color"), Qt::white));
    memoPalette.setColor(QPalette::Text, memoFont.Color);
    m_mmHelp->setPalette(memoPalette);
    m_mmHelp->setFrameShape(QFrame::NoFrame);
    // The alignment is stored as an integer property on the template. AssignContextualHelp reads
    // it back and applies it through the document's default text option.
    m_mmHelp->setProperty("qynAlignment", int(ToAlignment(memo.value("align").toString())));

    const QJsonObject shapes = root.value("shapes").toObject();
    // Without a shapes section, these three stay invalid colours, since ToColor is given no
    // default here.
    m_ShapeSelectBrush = ToColor(shapes.value("ShapeSelect").toObject().value("brush"));
    m_ShapeCntBannetteBrush = ToColor(shapes.value("ShapeCntBannette").toObject().value("brush"));
    m_ShapeCntBannettePen = ToColor(shapes.value("ShapeCntBannette").toObject().value("pen"));

    const QJsonObject images = root.value("images").toObject();
    for (auto it = images.begin(); it != images.end(); ++it) {
        TQynImage *image = m_Images.value(it.key());
        if (!image)
            continue;
        const QJsonObject o = it.value().toObject();
        image->SetCenter(o.value("center").toBool());
        image->SetProportional(o.value("proportional").toBool());
        image->SetStretch(o.value("stretch").toBool());
        // When the skin gives a width, the template is resized to width by height. A picture of
        // another size is scaled to fit inside it with its aspect kept, so a 200x100 picture in a
        // 100x100 template becomes 100x50.
        QPixmap picture = Picture(o.value("picture").toString());
        if (o.contains("width")) {
            const QSize size(o.value("width").toInt(), o.value("height").toInt());
            image->resize(size);
            // Pictures are drawn larger than shown for sharpness; hand them out at the
            // template's size, as windows place them without scaling.
            if (!picture.isNull() && picture.size() != size)
                picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        image->SetPicture(picture);
    }

    const QJsonObject lists = root.value("imageLists").toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        // Cells default to 16 by 16 pixels. Pictures are added in array order, so a picture's
        // index in the list is its position in the skin array, which is the index the tray glyphs
        // and GetTreeViewDocImage use.
        auto list = std::make_shared<TQynImageList>(o.value("width").toInt(16),
                                                    o.value("height").toInt(16));
        for (const QJsonValue &p : o.value("pictures").toArray())
            list->Add(Picture(p.toString()));
        m_ImageLists.insert(it.key(), list);
    }

    const QJsonObject buttons = root.value("flatButtons").toObject();
    for (auto it = buttons.begin(); it != buttons.end(); ++it) {
        TQynCyFlatButton *button = m_Buttons.value(it.key());
        if (!button)
            continue;
        const QJsonObject o = it.value().toObject();
        // Keys left unset give a white flat fill, a 16 by 16 glyph, a left layout, 4 pixels of
        // spacing, zero margins and false for the three flags.
        const QColor color = ToColor(o.value("color"), Qt::white);
        button->SetDegrade({color, ToColor(o.value("colorTo"), color)});
        const TSkinFont font = ToFont(o.value("font"), fallback);
        if (font.Valid) {
            button->setFont(font.Font);
            button->SetFontColor(font.Color);
        }
        button->SetGlyph(Picture(o.value("glyph").toString()));
        const QSize glyphSize = ToSize(o.value("glyphSize"), QSize(16, 16));
        button->SetImageWidth(glyphSize.width());
        button->SetImageHeight(glyphSize.height());
        button->SetLayout(ToLayout(o.value("layout").toString()));
        button->SetSpacing(o.value("spacing").toInt(4));
        button->SetMargins(ToMargins(o.value("margins")));
        button->SetAutoAdjustFont(o.value("autoAdjustFont").toBool());
        button->SetImagePaintOldMode(o.value("paintOldMode").toBool());
        button->SetTransparent(o.value("transparent").toBool());
    }

    const QJsonObject trays = root.value("trayButtons").toObject();
    for (auto it = trays.begin(); it != trays.end(); ++it) {
        TQynCyFlatGriddedButton *button = m_TrayButtons.value(it.key());
        if (!button)
            continue;
        const QJsonObject o = it.value().toObject();
        // Caption and hint are French texts passed through qynTr, which is why SkinTexts lists the
        // ones the skin uses. Absent keys leave the template's own.
        if (o.contains("caption"))
            button->SetCaption(qynTr(o.value("caption").toString()));
        if (o.contains("hint"))
            button->setToolTip(qynTr(o.value("hint").toString()));
        button->SetColorIdle(ToColor(o.value("colorIdle"), Qt::white));
        button->SetColorSelected(ToColor(o.value("colorSelected"), Qt::lightGray));
        button->SetMetroFrameWidth(o.value("frameWidth").toInt(2));
        button->SetCaptionForceBoldWhenSelected(o.value("boldWhenSelected").toBool());
        const TSkinFont font = ToFont(o.value("font"), fallback);
        if (font.Valid) {
            button->setFont(font.Font);
            button->SetFontColor(font.Color);
        }
        const TSkinFont subFont = ToFont(o.value("subCaptionFont"), fallback);
        if (subFont.Valid) {
            button->SetSubCaptionFont(subFont.Font);
            button->SetSubCaptionFontColor(subFont.Color);
        }
        button->SetShowSubCaption(o.value("showSubCaption").toBool(true));
        const QJsonObject glyph = o.value("glyphLeft").toObject();
        TQynImageListOptions options;
        // An unknown or absent list name gives an empty list pointer. The normal glyph defaults to
        // index 0, and the pressed, selected and disabled glyphs to -1.
        options.ImageList = m_ImageLists.value(glyph.value("list").toString());
        options.NormalIndex = glyph.value("normal").toInt(0);
        options.PressedIndex = glyph.value("pressed").toInt(-1);
        options.SelectedIndex = glyph.value("selected").toInt(-1);
        options.DisabledIndex = glyph.value("disabled").toInt(-1);
        button->SetImageListGlyphLeft(options);
        const QSize left = ToSize(o.value("leftImageSize"), QSize(16, 16));
        button->SetLeftImageSize(left.width(), left.height());
        // Forced off for every tray button; no skin key is read for it here.
        button->SetImagePaintOldMode(false);
        button->SetMargins(ToMargins(o.value("margins")));
        button->SetSpacing(o.value("spacing").toInt(4));
        button->SetSubCaptionSpacing(o.value("subCaptionSpacing").toInt(0));
    }

    // Named glyph pictures, handed out by GetGlyph; a name the skin does not list gives a null
    // pixmap there.
    const QJsonObject glyphs = root.value("glyphs").toObject();
    for (auto it = glyphs.begin(); it != glyphs.end(); ++it)
        m_Glyphs.insert(it.key(), Picture(it.value().toString()));
    m_bDataLoaded = true;
}

// Loads ImgFileExt_00.png upwards from the program folder, the number padded to two digits: i = 3
// gives ImgFileExt_03.png. A file that cannot be loaded still takes its place as a null pixmap, so
// position i always matches GetFileExtensionPicture(i).
void TFrmSkin::LoadFileTypePictures()
{
    for (int i = 0; i < FileTypePictureCount; ++i)
        m_FileImgList.append(
            Picture(QStringLiteral("ImgFileExt_%1.png").arg(i, 2, 10, QLatin1Char('0'))));
}

void TFrmSkin::LoadLogos()
{
    // Each logo is loaded on its own: a missing one is reported and leaves only itself empty.
    for (int i = 0; i < 3; ++i) {
        // Logos are read from the program folder itself, not from skin/.
        const QString path = m_StrProgramFolder + LogoFiles[i];
        const QPixmap logo(path);
        if (logo.isNull()) {
            QynTrace(QStringLiteral("!!! logo not loaded: %1").arg(path));
            // Besides the trace, the user gets an error dialog for each missing logo, so three
            // missing files give three dialogs.
            TqynDialog::Error(qynTr("Impossible de charger l'image %1.").arg(path));
            continue;
        }
        m_Images.value(LogoTemplates[i])->SetPicture(logo);
    }
}

// Copies the picture and its placement flags. With i_bSize, the destination is also fixed to the
// template's size, which the skin's width and height set.
void TFrmSkin::CopyImage(const TQynImage *i_Source, TQynImage *i_Destination, bool i_bSize) const
{
    if (!i_Source || !i_Destination)
        return;
    i_Destination->SetPicture(i_Source->Picture());
    if (i_bSize)
        i_Destination->setFixedSize(i_Source->size());
    i_Destination->SetCenter(i_Source->Center());
    i_Destination->SetProportional(i_Source->Proportional());
    i_Destination->SetStretch(i_Source->Stretch());
}

void TFrmSkin::AssignLoginImage(TQynImage *i_LoginImage) const
{
    CopyImage(m_Images.value("ImgLoginLogo"), i_LoginImage, true);
    // Centred after resizing, computed once from the parent's size at this moment.
    CenterImageInParent(i_LoginImage);
}

void TFrmSkin::AssignMainImage(TQynImage *i_MainImage) const
{
    CopyImage(m_Images.value("ImgMainLogo"), i_MainImage, true);
}

void TFrmSkin::AssignUpdateImage(TQynImage *i_UpdateImage) const
{
    CopyImage(m_Images.value("ImgUpdateLogo"), i_UpdateImage, true);
}

// When the source panel shows its parent's background and that parent is a panel, the parent's
// degrade is copied instead of the source's own. The templates here have the skin widget as
// parent, not a panel, so for them their own degrade is used.
void TFrmSkin::AssignPanelStyle(const TQynCyPanel *i_Source, TQynCyPanel *i_Destination)
{
    if (!i_Source || !i_Destination)
        return;
    i_Destination->SetParentBackground(i_Source->ParentBackground());
    const auto *sourceParent = qobject_cast<const TQynCyPanel *>(i_Source->parentWidget());
    i_Destination->SetDegrade(i_Source->ParentBackground() && sourceParent ? sourceParent->Degrade()
                                                                           : i_Source->Degrade());
    i_Destination->SetBevels(i_Source->Bevels());
    i_Destination->SetBorderWidth(i_Source->BorderWidth());
    i_Destination->setFrameShape(i_Source->frameShape());
    i_Destination->setFont(i_Source->font());
    i_Destination->SetFontColor(i_Source->FontColor());
}

void TFrmSkin::AssignMainPanAll(TQynCyPanel *i_Destination) const
{
    AssignPanelStyle(m_Panels.value("MainPanAll"), i_Destination);
}

void TFrmSkin::AssignMainPanClient(TQynCyPanel *i_Destination) const
{
    AssignPanelStyle(m_Panels.value("MainPanClient"), i_Destination);
}

void TFrmSkin::AssignMainPanTop(TQynCyPanel *i_Super, TQynCyPanel *i_Logo,
                                TQynCyPanel *i_AdjustScan) const
{
    AssignPanelStyle(m_Panels.value("MainPanTop"), i_Super);
    AssignPanelStyle(m_Panels.value("MainPanLogo"), i_Logo);
    AssignPanelStyle(m_Panels.value("MainPanAdjustScan"), i_AdjustScan);
}

void TFrmSkin::AssignMainPanBooks(TQynCyPanel *i_Destination) const
{
    AssignPanelStyle(m_Panels.value("MainPanBooks"), i_Destination);
}

void TFrmSkin::AssignMainPanViews(TQynCyPanel *i_View, TQynCyPanel *i_Image,
                                  TQynCyPanel *i_GEDMetadata, TQynCyPanel *i_ViewAction) const
{
    AssignPanelStyle(m_Panels.value("MainPanView"), i_View);
    AssignPanelStyle(m_Panels.value("MainPanImage"), i_Image);
    AssignPanelStyle(m_Panels.value("MainPanGEDMetadata"), i_GEDMetadata);
    AssignPanelStyle(m_Panels.value("MainPanViewAction"), i_ViewAction);
}

void TFrmSkin::AssignModalPanelTop(TQynCyPanel *PanDestination) const
{
    AssignPanelStyle(m_Panels.value("PanDialogTop"), PanDestination);
}

void TFrmSkin::AssignModalPanelContent(TQynCyPanel *PanDestination) const
{
    AssignPanelStyle(m_Panels.value("PanDialogContent"), PanDestination);
}

void TFrmSkin::AssignModalPanelBottom(TQynCyPanel *PanDestination) const
{
    AssignPanelStyle(m_Panels.value("PanDialogBottom"), PanDestination);
}

void TFrmSkin::AssignColoredModalPanels(TQynCyPanel *i_Top, TQynCyPanel *i_Content,
                                        TQynCyPanel *i_Bottom) const
{
    AssignPanelStyle(m_Panels.value("panColoredDialogTop"), i_Top);
    AssignPanelStyle(m_Panels.value("PanColoredDialogContent"), i_Content);
    // The coloured dialog shares the plain dialog's bottom template.
    AssignPanelStyle(m_Panels.value("PanDialogBottom"), i_Bottom);
}

void TFrmSkin::AssignInputCyPanel(TQynCyPanel *i_input) const
{
    AssignPanelStyle(m_Panels.value("LoginPanInput"), i_input);
}

void TFrmSkin::AssignLoginPanels(TQynCyPanel *i_Top, TQynCyPanel *i_Content,
                                 TQynCyPanel *i_Inputs) const
{
    AssignPanelStyle(m_Panels.value("LoginPanTop"), i_Top);
    AssignPanelStyle(m_Panels.value("LoginPanContent"), i_Content);
    // The inputs' container takes the content style; the input panels inside it get LoginPanInput
    // through AssignLogginInputs.
    AssignPanelStyle(m_Panels.value("LoginPanContent"), i_Inputs);
}

void TFrmSkin::AssignLogginInputs(TQynCyPanel *i_Login, TQynCyPanel *i_Password) const
{
    AssignPanelStyle(m_Panels.value("LoginPanInput"), i_Login);
    AssignPanelStyle(m_Panels.value("LoginPanInput"), i_Password);
}

void TFrmSkin::AssignButton(const QString &i_StrTemplate, TQynCyFlatButton *i_Destination) const
{
    // An unknown template name passes nullptr on to AssignSkin.
    if (i_Destination)
        i_Destination->AssignSkin(m_Buttons.value(i_StrTemplate), 96);
}

// Defines one member per template name, each forwarding its destination to AssignButton; the macro
// is undefined right after use.
#define QYN_ASSIGN_BUTTON(Operation, Template)                                                     \
    void TFrmSkin::Operation(TQynCyFlatButton *BtDestination) const                                \
    {                                                                                              \
        AssignButton(Template, BtDestination);                                                     \
    }

QYN_ASSIGN_BUTTON(AssignBtClose, "BtClose")
QYN_ASSIGN_BUTTON(AssignBtDiscretClose, "BtDiscretClose")
QYN_ASSIGN_BUTTON(AssignBtGEDRAZType, "BtGED_RAZType")
QYN_ASSIGN_BUTTON(AssignBtGEDApplyToMetadatas, "btGEDApplyToMetadatas")
QYN_ASSIGN_BUTTON(AssignBtOnlineStore, "btOnlineStore")
QYN_ASSIGN_BUTTON(AssignModalBtOk, "BtModalOk")
QYN_ASSIGN_BUTTON(AssignModalBtCancel, "BtModalCancel")
QYN_ASSIGN_BUTTON(AssignBtShowPassword, "btShowPassword")

#undef QYN_ASSIGN_BUTTON

void TFrmSkin::AssignModalButtons(TQynCyFlatButton *i_Ok, TQynCyFlatButton *i_Cancel) const
{
    AssignModalBtOk(i_Ok);
    AssignModalBtCancel(i_Cancel);
}

void TFrmSkin::AssignLoginButtons(TQynCyFlatButton *i_ShowPassword, TQynCyFlatButton *i_Ok,
                                  TQynCyFlatButton *i_Cancel, TQynCyFlatButton *i_ConfigProxy) const
{
    AssignBtShowPassword(i_ShowPassword);
    AssignButton("BtConnecter", i_Ok);
    AssignBtClose(i_Cancel);
    AssignButton("btConfigProxy", i_ConfigProxy);
}

void TFrmSkin::AssignMainPanTopButtons(TQynCyFlatButton *i_SelAccounting,
                                       TQynCyFlatButton *i_SelCompany, TQynCyFlatButton *i_User,
                                       TQynCyFlatButton *i_Scan, TQynCyFlatButton *i_Send,
                                       TQynCyFlatButton *i_Config,
                                       TQynCyFlatButton *i_OnlineHelp) const
{
    AssignButton("BtSelectCabinet", i_SelAccounting);
    AssignButton("BtSelectDossier", i_SelCompany);
    AssignButton("BtUser", i_User);
    AssignButton("btScanner", i_Scan);
    AssignButton("btEnvoyer", i_Send);
    AssignButton("BtConfig", i_Config);
    AssignButton("btOnlineHelp", i_OnlineHelp);
}

void TFrmSkin::AssignMainViewActionButtons(TQynCyFlatButton *i_RotateLeft,
                                           TQynCyFlatButton *i_RotateRight,
                                           TQynCyFlatButton *i_ImageProcessing) const
{
    AssignButton("BtRotationGauche", i_RotateLeft);
    AssignButton("BtRotationDroite", i_RotateRight);
    AssignButton("btImageProcessing", i_ImageProcessing);
}

void TFrmSkin::AssignTray(const QString &i_StrTemplate,
                          TQynCyFlatGriddedButton *i_Destination) const
{
    if (!i_Destination)
        return;
    i_Destination->AssignSkin(m_TrayButtons.value(i_StrTemplate));
    // After the button's own skin, its parent panel is painted as a book container. 8 is the
    // bottom bit of AssignBookContainer's side mask, so only the bottom line is drawn.
    AssignBookContainer(i_Destination, GetBookContainerBackgroundColor(), 8,
                        GetBookContainerBorderColor());
}

void TFrmSkin::AssignBtATraiter(TQynCyFlatGriddedButton *BtDestination) const
{
    AssignTray("ATraiter", BtDestination);
}

void TFrmSkin::AssignBtBannette(TQynCyFlatGriddedButton *BtDestination) const
{
    AssignTray("Bannette", BtDestination);
}

void TFrmSkin::AssignBtBannetteGED(TQynCyFlatGriddedButton *BtDestination) const
{
    if (!BtDestination)
        return;
    // The caption comes from the template's text with an empty sub-caption, and it is set before
    // the template skin is applied.
    BtDestination->SetCaption(m_TrayButtons.value("BannetteGED")->text(), QString());
    AssignTray("BannetteGED", BtDestination);
}

void TFrmSkin::AssignBtTrash(TQynCyFlatGriddedButton *BtDestination) const
{
    if (!BtDestination)
        return;
    const TQynCyFlatGriddedButton *source = m_TrayButtons.value("BtTrash");
    BtDestination->AssignSkin(source);
    BtDestination->setText(QString());
    BtDestination->setToolTip(source->toolTip());
    // Starts from the button's current glyph options so the indices stay, and swaps only the list.
    // A Counter of 0 or less picks TrashGlyphEmpty and any other value picks TrashGlyphNotEmpty,
    // as the counter stands at call time.
    TQynImageListOptions options = BtDestination->ImageListGlyphLeft();
    options.ImageList = m_ImageLists.value(BtDestination->Counter() <= 0 ? "TrashGlyphEmpty"
                                                                         : "TrashGlyphNotEmpty");
    BtDestination->SetImageListGlyphLeft(options);
}

void TFrmSkin::AssignMainBooksButtons(TQynCyFlatGriddedButton *i_WIP,
                                      TQynCyFlatGriddedButton *i_Book,
                                      TQynCyFlatGriddedButton *i_GED,
                                      TQynCyFlatGriddedButton *i_Trash) const
{
    AssignBtATraiter(i_WIP);
    AssignBtBannette(i_Book);
    AssignBtBannetteGED(i_GED);
    AssignBtTrash(i_Trash);
}

// Paints the panel holding i_Button: first the background colour, then its first bevel (or a
// default one when it has none) in i_LineColor for both highlight and shadow. The sides come from
// the mask 1 left, 2 top, 4 right, 8 bottom, so 5 draws left and right. The result replaces bevel
// 0.
void TFrmSkin::AssignBookContainer(TQynCyFlatGriddedButton *i_Button, const QColor &i_Color,
                                   int i_iSides, const QColor &i_LineColor)
{
    try {
        auto *panel = i_Button ? qobject_cast<TQynCyPanel *>(i_Button->parentWidget()) : nullptr;
        if (!panel)
            throw std::runtime_error("the tray button's container is not a panel");
        panel->SetColor(i_Color);
        TQynBevel bevel = panel->Bevels().isEmpty() ? TQynBevel() : panel->Bevels().first();
        bevel.HighlightColor = i_LineColor;
        bevel.ShadowColor = i_LineColor;
        bevel.DrawLeft = i_iSides & 1;
        bevel.DrawTop = i_iSides & 2;
        bevel.DrawRight = i_iSides & 4;
        bevel.DrawBottom = i_iSides & 8;
        panel->SetBevel(0, bevel);
    } catch (const std::exception &e) {
        // Only the tray button's frame colour is missing.
        QynTraceExc(QStringLiteral("!!! tray button not painted"), e);
    }
}

// Moves the image by whole-number halves of the free space: an image of 100x50 in a parent of
// 300x200 goes to (100, 75). An image larger than its parent gets a negative offset.
void TFrmSkin::CenterImageInParent(QWidget *i_Image)
{
    if (!i_Image || !i_Image->parentWidget())
        return;
    const QWidget *parent = i_Image->parentWidget();
    i_Image->move((parent->width() - i_Image->width()) / 2,
                  (parent->height() - i_Image->height()) / 2);
}

void TFrmSkin::CopyLabelFont(const QLabel *i_Source, QLabel *i_Destination) const
{
    if (!i_Source || !i_Destination)
        return;
    i_Destination->setFont(i_Source->font());
    // Reads WindowText, the role SetTextColor set on the template.
    SetTextColor(i_Destination, i_Source->palette().color(QPalette::WindowText));
}

void TFrmSkin::AssignLabelGeneric(QLabel *lblDestination) const
{
    CopyLabelFont(m_Labels.value("lblGeneric"), lblDestination);
}

void TFrmSkin::AssignLabelDiscrete(QLabel *lblDestination) const
{
    CopyLabelFont(m_Labels.value("lblDiscrete"), lblDestination);
}

void TFrmSkin::AssignLabelTitle(QLabel *lblDestination) const
{
    CopyLabelFont(m_Labels.value("lblTitle"), lblDestination);
}

// For the help panel, only the degrade and bevels are copied, not the font, and the help image
// keeps its own size. The memo's alignment comes back from the qynAlignment property stored at
// load.
void TFrmSkin::AssignContextualHelp(TQynCyPanel *i_PanContainer, TQynImage *i_ImgHelp,
                                    QPlainTextEdit *i_MemoHelp) const
{
    if (i_PanContainer) {
        const TQynCyPanel *source = m_Panels.value("PanHelp");
        i_PanContainer->SetDegrade(source->Degrade());
        i_PanContainer->SetBevels(source->Bevels());
    }
    CopyImage(m_Images.value("ImgHelp"), i_ImgHelp, false);
    if (i_MemoHelp) {
        i_MemoHelp->setPalette(m_mmHelp->palette());
        i_MemoHelp->setFrameShape(m_mmHelp->frameShape());
        i_MemoHelp->setFont(m_mmHelp->font());
        QTextOption option = i_MemoHelp->document()->defaultTextOption();
        option.setAlignment(Qt::Alignment(m_mmHelp->property("qynAlignment").toInt()));
        i_MemoHelp->document()->setDefaultTextOption(option);
    }
}

// Copies the degrade, font and font colour of PanReadOnlyDoc but not its bevels; the image keeps
// its own size.
void TFrmSkin::AssignReadOnlyDocPanel(TQynCyPanel *i_PanContainer, TQynImage *i_Image) const
{
    if (i_PanContainer) {
        const TQynCyPanel *source = m_Panels.value("PanReadOnlyDoc");
        i_PanContainer->SetDegrade(source->Degrade());
        i_PanContainer->setFont(source->font());
        i_PanContainer->SetFontColor(source->FontColor());
    }
    CopyImage(m_Images.value("ImgReadOnlyDoc"), i_Image, false);
}

// Only the base and text colours and the font come from the template. The icon size follows the
// TreeViewDocImages list when the skin defines one and stays as it was otherwise.
void TFrmSkin::AssignTreeViewDoc(QTreeWidget *i_TreeView) const
{
    if (!i_TreeView)
        return;
    QPalette pal = i_TreeView->palette();
    pal.setColor(QPalette::Base, m_TreeViewDoc->palette().color(QPalette::Base));
    pal.setColor(QPalette::Text, m_TreeViewDoc->palette().color(QPalette::Text));
    i_TreeView->setPalette(pal);
    i_TreeView->setFont(m_TreeViewDoc->font());
    if (const auto list = m_ImageLists.value(QStringLiteral("TreeViewDocImages")))
        i_TreeView->setIconSize(list->Size());
}

// Each non-null view gets the start colour of the MainPanImage degrade as both window and base
// colour; auto-fill makes the window colour paint the background.
void TFrmSkin::AssignImageEnComponents(QWidget *i_ViewPage, QWidget *i_ViewDocument,
                                       QWidget *i_ViewThumbnail) const
{
    const QColor background = GetImageViewBackgroundColor();
    for (QWidget *view : {i_ViewPage, i_ViewDocument, i_ViewThumbnail}) {
        if (!view)
            continue;
        QPalette pal = view->palette();
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::Base, background);
        view->setPalette(pal);
        view->setAutoFillBackground(true);
    }
}

// The progress panel takes the top band's degrade, font and font colour.
void TFrmSkin::AssignProgressionPanel(TQynCyProgressionPanel *i_ProgPanel) const
{
    if (!i_ProgPanel)
        return;
    const TQynCyPanel *top = m_Panels.value("MainPanTop");
    i_ProgPanel->SetzeDegrade(top->Degrade());
    i_ProgPanel->SetzeFont(top->font(), top->FontColor());
}

// The edit's background is the start colour of the LoginPanInput degrade, and its font and text
// colour come from the tbInput template, so it matches the login input panels.
void TFrmSkin::AssignInputEdit(QLineEdit *i_Edit) const
{
    if (!i_Edit)
        return;
    i_Edit->setFont(m_tbInput->font());
    const TQynCyPanel *input = m_Panels.value("LoginPanInput");
    QPalette pal = i_Edit->palette();
    pal.setColor(QPalette::Base, input->Degrade().FromColor);
    pal.setColor(QPalette::Text, m_tbInput->palette().color(QPalette::Text));
    i_Edit->setPalette(pal);
    i_Edit->setFrame(false);
}

// Each of these getters returns the picture of its image template, a null pixmap when the skin
// gave none.
QPixmap TFrmSkin::GetActiveBackgroundBig() const
{
    return m_Images.value("ImgBackgroundBig")->Picture();
}

QPixmap TFrmSkin::GetActiveLogoSmall() const
{
    return m_Images.value("ImgLogoSmall")->Picture();
}

QPixmap TFrmSkin::GetActiveImgContraste() const
{
    return m_Images.value("ImgContraste")->Picture();
}

QPixmap TFrmSkin::GetActiveImgLuminosite() const
{
    return m_Images.value("ImgLuminosite")->Picture();
}

QPixmap TFrmSkin::GetImageProcessing_Contrast() const
{
    return m_Images.value("ImgContrastProcessing")->Picture();
}

// The template labels and input themselves are returned; they stay children of the skin widget,
// which deletes them with itself.
QLabel *TFrmSkin::GetActiveLabelGeneric() const
{
    return m_Labels.value("lblGeneric");
}

QLabel *TFrmSkin::GetActiveLabelDiscrete() const
{
    return m_Labels.value("lblDiscrete");
}

QLabel *TFrmSkin::GetActiveLabelTitle() const
{
    return m_Labels.value("lblTitle");
}

QLineEdit *TFrmSkin::GetActiveInputGeneric() const
{
    return m_tbInput;
}

// The three shape colours are invalid when the skin has no shapes section.
QColor TFrmSkin::GetActiveSelectionColor() const
{
    return m_ShapeSelectBrush;
}

QColor TFrmSkin::GetBookContainerBackgroundColor() const
{
    return m_ShapeCntBannetteBrush;
}

QColor TFrmSkin::GetBookContainerBorderColor() const
{
    return m_ShapeCntBannettePen;
}

QColor TFrmSkin::GetImageViewBackgroundColor() const
{
    // The image views' background is the start colour of the MainPanImage degrade, the same one
    // AssignImageEnComponents paints.
    return m_Panels.value("MainPanImage")->Degrade().FromColor;
}

QPixmap TFrmSkin::GetFileExtensionPicture(int Index) const
{
    // Any index outside the list, negative ones included, gives a null pixmap.
    if (Index < 0 || Index >= m_FileImgList.size())
        return {};
    return m_FileImgList.at(Index);
}

QPixmap TFrmSkin::GetTreeViewDocImage(int Index) const
{
    const auto list = m_ImageLists.value(QStringLiteral("TreeViewDocImages"));
    // Gives a null pixmap when the skin defines no TreeViewDocImages list; the index itself is
    // handled by the list.
    return list ? list->Image(Index) : QPixmap();
}

QPixmap TFrmSkin::GetGlyph(const QString &i_StrName) const
{
    return m_Glyphs.value(i_StrName);
}

// Gives access to the templates by name, with nullptr for any name that LoadSkinData did not
// create.
TQynCyPanel *TFrmSkin::PanelTemplate(const QString &i_StrName) const
{
    return m_Panels.value(i_StrName);
}

TQynCyFlatButton *TFrmSkin::ButtonTemplate(const QString &i_StrName) const
{
    return m_Buttons.value(i_StrName);
}

TQynCyFlatGriddedButton *TFrmSkin::TrayButtonTemplate(const QString &i_StrName) const
{
    return m_TrayButtons.value(i_StrName);
}

TQynImage *TFrmSkin::ImageTemplate(const QString &i_StrName) const
{
    return m_Images.value(i_StrName);
}
