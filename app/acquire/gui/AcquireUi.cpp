/*
 * Builds the main window's widget tree in code. Build lays out a fixed top bar, then a three-pane
 * splitter (tray column, document tree, and view side with metadata panels), then floating panels
 * and a system tray icon. Each Build step fills member pointers of TAcquireUi and names its
 * widgets through Named; other code reads those pointers, for example TAcquireTrayController
 * through m_Ui. Views, banners, metadata panels, menu actions, popups and progress panels start
 * hidden and are shown later. MenuAction of TDocumentAreaUi maps a tree-menu item to the matching
 * action.
 */
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/ThumbnailCaptionDelegate.h"

#include "foundation/QynTranslate.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/QynImageView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name from a Latin-1 literal and returns the same pointer typed as given, so a
// widget can be created and named in one expression.
template<class T> T *Named(T *i_Widget, const char *i_Name)
{
    i_Widget->setObjectName(QString::fromLatin1(i_Name));
    return i_Widget;
}

// The hint is optional; an empty default leaves the button with a caption only.
TQynCyFlatButton *Button(QWidget *i_Parent, const char *i_Name, const QString &i_Caption,
                         const QString &i_Hint = QString())
{
    auto *b = Named(new TQynCyFlatButton(i_Parent), i_Name);
    b->SetCaption(i_Caption, i_Hint);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

TQynCyPanel *Panel(QWidget *i_Parent, const char *i_Name)
{
    return Named(new TQynCyPanel(i_Parent), i_Name);
}

// A fixed-height tray panel holding one tray button that fills it.
TQynCyFlatGriddedButton *TrayPanel(QWidget *i_Parent, const char *i_PanelName,
                                   const char *i_ButtonName, const QString &i_Caption,
                                   TQynCyPanel **o_Panel)
{
    *o_Panel = Panel(i_Parent, i_PanelName);
    (*o_Panel)->setFixedHeight(50);
    auto *button = Named(new TQynCyFlatGriddedButton(*o_Panel), i_ButtonName);
    button->SetCaption(i_Caption);
    auto *layout = new QVBoxLayout(*o_Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    return button;
}

QListWidget *ThumbnailView(QWidget *i_Parent, const char *i_Name)
{
    auto *v = Named(new QListWidget(i_Parent), i_Name);
    // Icon mode with Adjust re-lays items when the width changes. Static movement stops items from
    // being dragged around inside the view. Extended selection allows several items to be picked.
    v->setViewMode(QListView::IconMode);
    v->setResizeMode(QListView::Adjust);
    v->setMovement(QListView::Static);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setUniformItemSizes(true);
    v->setSpacing(8);
    v->setItemDelegate(new ThumbnailCaptionDelegate(v));
    return v;
}

// Creates a horizontal slider with no tick marks. i_Pos must lie within [i_Min, i_Max], or
// setValue clamps it.
QSlider *TrackBar(QWidget *i_Parent, const char *i_Name, int i_Min, int i_Max, int i_Pos)
{
    auto *s = Named(new QSlider(Qt::Horizontal, i_Parent), i_Name);
    s->setRange(i_Min, i_Max);
    s->setValue(i_Pos);
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

} // namespace

void TAcquireUi::Build(QWidget *i_Window)
{
    auto *outer = new QVBoxLayout(i_Window);
    outer->setContentsMargins(0, 0, 0, 0);
    // Every part of the window hangs under PanAll. The popups built at the end are parented to it,
    // so PanAll must exist before they are built.
    PanAll = Panel(i_Window, "PanAll");
    outer->addWidget(PanAll);
    auto *all = new QVBoxLayout(PanAll);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(BuildTopBar(PanAll));
    // Client area: tray column | tree | views and metadata.
    PanClient = Panel(PanAll, "PanClient");
    auto *client = new QHBoxLayout(PanClient);
    client->setContentsMargins(0, 0, 0, 0);
    // The splitter is created before BuildTrayColumn and BuildDocumentTree, because both parent
    // their widgets to it.
    SplitBtBannettes = Named(new QSplitter(Qt::Horizontal, PanClient), "SplitBtBannettes");
    client->addWidget(SplitBtBannettes);
    all->addWidget(PanClient, 1);
    // Keeps the top bar at the top while the client area is hidden (no company yet).
    all->addStretch(0);

    BuildTrayColumn();
    BuildDocumentTree();
    // View area with its bottom bar; the metadata panels at its right.
    auto *viewSide = Named(new QWidget(SplitBtBannettes), "PanViewSide");
    auto *side = new QHBoxLayout(viewSide);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    side->addWidget(BuildViewArea(viewSide), 1);
    BuildMetadataPanels(viewSide, side);
    // The order of addWidget sets the panes from left to right: tray column, tree, then view side.
    SplitBtBannettes->addWidget(PanJournaux);
    SplitBtBannettes->addWidget(TreeViewDocs);
    SplitBtBannettes->addWidget(viewSide);
    // These are starting widths in pixels. A stretch factor on index 2 alone means only the view
    // side grows or shrinks when the window is resized. Non-collapsible panes never reach zero
    // width.
    SplitBtBannettes->setSizes({214, 240, 610});
    SplitBtBannettes->setStretchFactor(2, 1);
    SplitBtBannettes->setChildrenCollapsible(false);

    // Over the rest: the type-or-folder chooser, the selection popup, the progress panels.
    BuildTypeChooser();
    BuildSelectionPopup();
    BuildProgressPanels(i_Window);
    // Parented to the window, so it is deleted along with it.
    zeTrayIcon = Named(new QSystemTrayIcon(i_Window), "zeTrayIcon");
}

// Top bar, 51 pixels.
QWidget *TAcquireUi::BuildTopBar(QWidget *i_Parent)
{
    PanTop = Panel(i_Parent, "PanTop");
    PanTop->setFixedHeight(51);
    auto *top = new QHBoxLayout(PanTop);
    top->setContentsMargins(4, 2, 4, 2);
    top->setSpacing(6);
    PanLogo = Panel(PanTop, "PanLogo");
    PanLogo->setFixedWidth(150);
    ImgLogo = Named(new TQynImage(PanLogo), "ImgLogo");
    auto *logo = new QHBoxLayout(PanLogo);
    logo->setContentsMargins(0, 0, 0, 0);
    logo->addWidget(ImgLogo);
    top->addWidget(PanLogo);
    BtSelectDossier = Button(PanTop, "BtSelectDossier", qynTr("Choisir un dossier"));
    BtSelectDossier->setMinimumWidth(200);
    // Has no caption, only a hint, at a fixed 40 pixels wide.
    BtConfig = Button(PanTop, "BtConfig", QString(), qynTr("Configurer la numérisation"));
    BtConfig->setFixedWidth(40);
    BtNumeriser =
        Button(PanTop, "BtNumeriser", qynTr("Scanner"), qynTr("Scanner les documents dans le bac"));
    BtEnvoyer =
        Button(PanTop, "BtEnvoyer", qynTr("Envoyer"), qynTr("Envoyer les fichiers classés"));
    for (auto *b : {BtSelectDossier, BtConfig, BtNumeriser, BtEnvoyer})
        top->addWidget(b);
    BtNumeriser->setMinimumWidth(100);
    BtEnvoyer->setMinimumWidth(100);

    PanAdjustScan = Panel(PanTop, "PanAdjustScan");
    auto *adjust = new QGridLayout(PanAdjustScan);
    adjust->setContentsMargins(2, 0, 2, 0);
    adjust->setVerticalSpacing(0);
    ImgLuminosite = Named(new TQynImage(PanAdjustScan), "ImgLuminosite");
    ImgContraste = Named(new TQynImage(PanAdjustScan), "ImgContraste");
    ImgLuminosite->setFixedSize(20, 20);
    ImgContraste->setFixedSize(20, 20);
    // Both sliders run from -10 to 10 and start at 0, the middle of the range.
    TrackBBright = TrackBar(PanAdjustScan, "TrackBBright", -10, 10, 0);
    TrackBContrast = TrackBar(PanAdjustScan, "TrackBContrast", -10, 10, 0);
    // Column 0 holds the 20-pixel icons and column 1 the sliders. Row 0 is brightness, row 1
    // contrast.
    adjust->addWidget(ImgLuminosite, 0, 0);
    adjust->addWidget(TrackBBright, 0, 1);
    adjust->addWidget(ImgContraste, 1, 0);
    adjust->addWidget(TrackBContrast, 1, 1);
    PanAdjustScan->setFixedWidth(160);
    top->addWidget(PanAdjustScan);
    // This stretch pushes the help, user and firm buttons to the right end of the bar.
    top->addStretch(1);
    btOnlineHelp =
        Button(PanTop, "btOnlineHelp", qynTr("Aide"), qynTr("Accéder à l'aide en ligne"));
    BtConnectedUser = Button(PanTop, "BtConnectedUser", qynTr("Utilisateur"));
    BtSelectCabinet =
        Button(PanTop, "BtSelectCabinet", qynTr("Cabinet"), qynTr("Sélection du cabinet"));
    btOnlineHelp->setMinimumWidth(70);
    // The user button and the firm chooser share one place: only one is ever visible.
    BtConnectedUser->setMinimumWidth(180);
    BtSelectCabinet->setMinimumWidth(180);
    // Both start hidden; which one to show is decided elsewhere.
    BtConnectedUser->hide();
    BtSelectCabinet->hide();
    top->addWidget(btOnlineHelp);
    top->addWidget(BtConnectedUser);
    top->addWidget(BtSelectCabinet);

    return PanTop;
}

void TAcquireUi::BuildTrayColumn()
{
    PanJournaux = Panel(SplitBtBannettes, "PanJournaux");
    auto *books = new QVBoxLayout(PanJournaux);
    books->setContentsMargins(0, 0, 0, 0);
    books->setSpacing(0);
    // The unclassified tray sits above the scroll area, so it never scrolls out of sight.
    BtBanATraiter = TrayPanel(PanJournaux, "PanBanATraiter", "BtBanATraiter", qynTr("Bannette"),
                              &PanBanATraiter);
    books->addWidget(PanBanATraiter);
    ScBClasseurs = Named(new QScrollArea(PanJournaux), "ScBClasseurs");
    // A resizable widget with no horizontal scroll bar keeps the journal buttons as wide as the
    // column, scrolling only vertically.
    ScBClasseurs->setWidgetResizable(true);
    ScBClasseurs->setFrameShape(QFrame::NoFrame);
    ScBClasseurs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScBClasseursContent = Named(new QWidget(ScBClasseurs), "ScBClasseursContent");
    auto *column = new QVBoxLayout(ScBClasseursContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This closing stretch keeps the journal panels packed at the top. NewJournalButton in the
    // tray controller inserts each journal just before it.
    column->addStretch(1);
    ScBClasseurs->setWidget(ScBClasseursContent);
    books->addWidget(ScBClasseurs, 1);
    // GED sits below the scroll area, outside it. The tray controller's Rebuild hides its panel
    // when the session has no GED tray. The trash button is not in this column but in the view
    // action bar.
    BtBanGED = TrayPanel(PanJournaux, "PanBanGED", "BtBanGED", qynTr("GED"), &PanBanGED);
    books->addWidget(PanBanGED);
    PanJournaux->setMinimumWidth(150);
}

void TAcquireUi::BuildDocumentTree()
{
    TreeViewDocs = Named(new QTreeWidget(SplitBtBannettes), "TreeViewDocs");
    TreeViewDocs->setHeaderHidden(true);
    // Extended selection lets several documents or pages be selected at once. With a custom
    // policy, Qt emits customContextMenuRequested instead of showing a menu of its own.
    TreeViewDocs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeViewDocs->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeViewDocs->setMinimumWidth(150);
    // Called after the tree exists, because the menu is parented to it.
    BuildTreeMenu();
}

void TAcquireUi::BuildTreeMenu()
{
    PpmTreeView = Named(new QMenu(TreeViewDocs), "PpmTreeView");
    PpmTreeView->setAccessibleName(qynTr("Menu des documents")); // what a screen reader names
    // The hint becomes only the action's tooltip. Texts such as "CTRL + Suppr" bind no shortcut
    // here.
    const auto item = [this](const char *i_Name, const QString &i_Text,
                             const QString &i_Hint = QString()) {
        QAction *a = PpmTreeView->addAction(i_Text);
        a->setObjectName(QString::fromLatin1(i_Name));
        a->setToolTip(i_Hint);
        return a;
    };
    MISupprimerPage =
        item("MISupprimerPage", qynTr("Supprimer les pages sélectionnées"), qynTr("CTRL + Suppr"));
    MISupprimerDocument = item("MISupprimerDocument", qynTr("Supprimer les documents sélectionnés"),
                               qynTr("CTRL + MAJ + Suppr"));
    MIRemplacerPage = item("MIRemplacerPage", qynTr("Remplacer la page"));
    PpmTreeView->addSeparator();
    MIAjouter1Page = item("MIAjouter1Page", qynTr("Ajouter une page"));
    MIAjouter1PageRectoVerso =
        item("MIAjouter1PageRectoVerso", qynTr("Ajouter une page recto verso"));
    MIAjouterPlusieursPages = item("MIAjouterPlusieursPages", qynTr("Ajouter toutes les pages"));
    MIAjouterPlusieursPagesRectoVerso =
        item("MIAjouterPlusieursPagesRectoVerso", qynTr("Ajouter toutes les pages recto verso"));
    PpmTreeView->addSeparator();
    MIDeplacerAvant = item("MIDeplacerAvant", qynTr("Déplacer à la position d'avant"));
    MIDeplacerApres = item("MIDeplacerApres", qynTr("Déplacer à la position d'après"));
    MIDeplacerVersNouveauDoc =
        item("MIDeplacerVersNouveauDoc", qynTr("Déplacer vers un nouveau document"));
    PMIDocFusion = item("PMIDocFusion", qynTr("Fusionner les documents sélectionnés"));
    // addMenu returns the submenu, whose action in the parent menu is a separate object, so it is
    // named on its own.
    PMISplitDoc = Named(PpmTreeView->addMenu(qynTr("Découper le document")), "PMISplitDoc");
    PMISplitDoc->menuAction()->setObjectName(QStringLiteral("PMISplitDocAction"));
    const QString splitTexts[4] = {qynTr("1 page par document"), qynTr("2 pages par document"),
                                   qynTr("3 pages par document"), qynTr("4 pages par document")};
    // Each split item carries its page count as data, from 1 to 4. For example, i = 0 gives the
    // name "PMIDocSplit_01" and data 1.
    for (int i = 0; i < 4; ++i) {
        PMIDocSplit[i] = PMISplitDoc->addAction(splitTexts[i]);
        PMIDocSplit[i]->setObjectName(QStringLiteral("PMIDocSplit_0%1").arg(i + 1));
        PMIDocSplit[i]->setData(i + 1);
    }
    PpmTreeView->addSeparator();
    MIDocs_Maximize =
        item("MIDocs_Maximize", qynTr("Déplier tous les documents"), qynTr("CTRL + Flèche droite"));
    MIDocs_Minimize =
        item("MIDocs_Minimize", qynTr("Plier tous les documents"), qynTr("CTRL + Flèche gauche"));
    ActionSelectAllDocs =
        item("ActionSelectAllDocs", qynTr("Selectionner tous les documents"), qynTr("CTRL + A"));
    // Until a document is shown, no tree command applies.
    for (QAction *a : PpmTreeView->actions())
        a->setVisible(false);
}

QWidget *TAcquireUi::BuildViewArea(QWidget *i_Parent)
{
    PanView = Panel(i_Parent, "PanView");
    auto *view = new QVBoxLayout(PanView);
    view->setContentsMargins(0, 0, 0, 0);
    view->setSpacing(0);
    PanImage = Panel(PanView, "PanImage");
    auto *image = new QVBoxLayout(PanImage);
    image->setContentsMargins(0, 0, 0, 0);
    // Three thumbnail views share the image panel. ImageEnMViewDoc_Temp is hidden and is never
    // added to the image layout below.
    ImageEnMViewDoc = ThumbnailView(PanImage, "ImageEnMViewDoc");
    ImageEnMViewClasseur = ThumbnailView(PanImage, "ImageEnMViewClasseur");
    ImageEnMViewDoc_Temp = ThumbnailView(PanImage, "ImageEnMViewDoc_Temp");
    ImageEnMViewDoc_Temp->hide();
    ImageEnViewPage = Named(new TQynImageView(PanImage), "ImageEnViewPage");
    PanFileExtension = Panel(PanImage, "PanFileExtension");
    ImgFileExtension = Named(new TQynImage(PanFileExtension), "ImgFileExtension");
    // The file-type picture is larger than the view may be: it shrinks to fit, centred.
    ImgFileExtension->SetCenter(true);
    ImgFileExtension->SetProportional(true);
    (new QVBoxLayout(PanFileExtension))->addWidget(ImgFileExtension, 1);
    PanHelp = Panel(PanImage, "PanHelp");
    auto *help = new QHBoxLayout(PanHelp);
    ImgHelp = Named(new TQynImage(PanHelp), "ImgHelp");
    ImgHelp->setFixedSize(64, 64);
    mmHelp = Named(new QPlainTextEdit(PanHelp), "mmHelp");
    mmHelp->setReadOnly(true);
    mmHelp->setFrameShape(QFrame::NoFrame);
    // Built from three translated pieces, with a line break after the first.
    mmHelp->setPlainText(qynTr("Aucun document dans ce dossier. ") + u'\n' +
                         qynTr("Faites glisser un document ou cliquez sur ") +
                         qynTr("Scanner pour récupérer des documents ici."));
    mmHelp->setMaximumHeight(90);
    // The outer stretches centre the help horizontally. The text box gets stretch 3, so it widens
    // more than the margins.
    help->addStretch(1);
    help->addWidget(ImgHelp, 0, Qt::AlignTop);
    help->addWidget(mmHelp, 3);
    help->addStretch(1);
    PanReadOnlyDoc = Panel(PanImage, "PanReadOnlyDoc");
    PanReadOnlyDoc->setFixedHeight(40);
    auto *ro = new QHBoxLayout(PanReadOnlyDoc);
    ImgReadOnlyDoc = Named(new TQynImage(PanReadOnlyDoc), "ImgReadOnlyDoc");
    ImgReadOnlyDoc->setFixedSize(24, 24);
    LblReadOnlyDoc =
        Named(new QLabel(qynTr("Document en lecture seule"), PanReadOnlyDoc), "LblReadOnlyDoc");
    btUnlockDocument = Button(PanReadOnlyDoc, "btUnlockDocument", qynTr("Déverrouiller"),
                              qynTr("Passer le document en modification"));
    ro->addWidget(ImgReadOnlyDoc);
    ro->addWidget(LblReadOnlyDoc, 1);
    ro->addWidget(btUnlockDocument);
    // From top to bottom: the read-only banner, the help, then the four views and the file-type
    // panel, each with stretch 1. Everything starts hidden until a tray or document is shown.
    image->addWidget(PanReadOnlyDoc);
    image->addWidget(PanHelp);
    for (QWidget *w :
         {static_cast<QWidget *>(ImageEnMViewClasseur), static_cast<QWidget *>(ImageEnMViewDoc),
          static_cast<QWidget *>(ImageEnViewPage), static_cast<QWidget *>(PanFileExtension)}) {
        image->addWidget(w, 1);
        w->hide();
    }
    PanReadOnlyDoc->hide();
    PanHelp->hide();
    view->addWidget(PanImage, 1);

    view->addWidget(BuildViewActionBar(PanView));

    return PanView;
}

// Rotation and contrast buttons, the zoom and the trash button under the views.
QWidget *TAcquireUi::BuildViewActionBar(QWidget *i_Parent)
{
    PanViewAction = Panel(i_Parent, "PanViewAction");
    PanViewAction->setFixedHeight(50);
    auto *actions = new QHBoxLayout(PanViewAction);
    actions->setContentsMargins(4, 2, 4, 2);
    actions->setSpacing(2);
    BtRotationGauche =
        Button(PanViewAction, "BtRotationGauche", QString(), qynTr("Pivoter à gauche"));
    BtRotationDroite =
        Button(PanViewAction, "BtRotationDroite", QString(), qynTr("Pivoter à droite"));
    BtImageProcessing =
        Button(PanViewAction, "BtImageProcessing", QString(), qynTr("Ajuster le contraste"));
    // The three tool buttons are icon-sized, at a fixed 40 by 40, and hidden until a view needs
    // them.
    for (auto *b : {BtRotationGauche, BtRotationDroite, BtImageProcessing}) {
        b->setFixedSize(40, 40);
        b->hide();
        actions->addWidget(b);
    }
    actions->addStretch(1);
    LblZoom = Named(new QLabel(qynTr("Zoom"), PanViewAction), "LblZoom");
    // The range is 100 to 700, starting at 380. The page step equals the single step, so a click
    // in the groove moves it by the same 10 as an arrow key.
    TrackBarTailleMiniature = TrackBar(PanViewAction, "TrackBarTailleMiniature", 100, 700, 380);
    TrackBarTailleMiniature->setSingleStep(10);
    TrackBarTailleMiniature->setPageStep(10);
    // Up to 160 pixels, narrower when the metadata panel takes its place beside the view: the
    // tray and tree columns keep their widths.
    TrackBarTailleMiniature->setMinimumWidth(32);
    TrackBarTailleMiniature->setMaximumWidth(160);
    actions->addWidget(LblZoom);
    actions->addWidget(TrackBarTailleMiniature, 1);
    // This is the trash tray's button. The tray controller uses it as m_Ui.BtTrash. Without a
    // sub-caption, its counter text goes into the tooltip that ShowCount sets.
    BtTrash = Named(new TQynCyFlatGriddedButton(PanViewAction), "BtTrash");
    BtTrash->setFixedSize(56, 46);
    BtTrash->SetShowSubCaption(false);
    actions->addWidget(BtTrash);
    return PanViewAction;
}

void TAcquireUi::BuildMetadataPanels(QWidget *i_Parent, QBoxLayout *io_Side)
{
    // Fixed at 260 pixels and hidden. Since it is added after the view, it sits to its right.
    PanMetadataClassic = Panel(i_Parent, "PanMetadataClassic");
    PanMetadataClassic->setFixedWidth(260);
    auto *classic = new QVBoxLayout(PanMetadataClassic);
    classic->addWidget(new QLabel(qynTr("Commentaire"), PanMetadataClassic));
    mmClassic_Comment = Named(new QPlainTextEdit(PanMetadataClassic), "mmClassic_Comment");
    mmClassic_Comment->setToolTip(qynTr("Saisir un commentaire pour ce document"));
    classic->addWidget(mmClassic_Comment, 1);
    PanMetadataClassic->hide();
    io_Side->addWidget(PanMetadataClassic);

    // Added after the classic panel, to its right; both start hidden.
    io_Side->addWidget(BuildGEDPanel(i_Parent));
}

// The document-management fields in a scrolling form.
QWidget *TAcquireUi::BuildGEDPanel(QWidget *i_Parent)
{
    PanMetadataGED = Panel(i_Parent, "PanMetadataGED");
    PanMetadataGED->setFixedWidth(300);
    auto *gedBox = new QVBoxLayout(PanMetadataGED);
    gedBox->setContentsMargins(0, 0, 0, 0);
    ScBMetadataGED = Named(new QScrollArea(PanMetadataGED), "ScBMetadataGED");
    ScBMetadataGED->setWidgetResizable(true);
    // With no horizontal scrolling, the form must fit within the panel's fixed 300 pixels. That is
    // why the visibility box below limits its width.
    ScBMetadataGED->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *fields = new QWidget(ScBMetadataGED);
    auto *form = new QFormLayout(fields);
    tbGED_FileName = Named(new QLineEdit(fields), "tbGED_FileName");
    form->addRow(qynTr("Nom du fichier"), tbGED_FileName);
    // An empty panel, at least 24 pixels high, with the clear-type button beside it on the same
    // row.
    PanGED_Type = Panel(fields, "PanGED_Type");
    PanGED_Type->setMinimumHeight(24);
    BtGED_RAZType = Button(fields, "BtGED_RAZType", QString(), qynTr("Effacer le type"));
    auto *typeRow = new QHBoxLayout();
    typeRow->addWidget(PanGED_Type, 1);
    typeRow->addWidget(BtGED_RAZType);
    // The label is kept as a member, unlike the other rows whose labels are plain text.
    labGEDType = Named(new QLabel(qynTr("Type de pièce"), fields), "labGEDType");
    form->addRow(labGEDType, typeRow);
    dtpGED_CreatedAt = Named(new QDateTimeEdit(fields), "dtpGED_CreatedAt");
    dtpGED_CreatedAt->setCalendarPopup(true);
    form->addRow(qynTr("Emis le"), dtpGED_CreatedAt);
    ckbGED_Vintage = Named(new QCheckBox(fields), "ckbGED_Vintage");
    dtpGED_Vintage = Named(new QDateTimeEdit(fields), "dtpGED_Vintage");
    // Only month and year are displayed.
    dtpGED_Vintage->setDisplayFormat(QStringLiteral("MM/yyyy"));
    // Parented to the date picker itself, hidden, and added to no layout.
    panGED_Vintage = Panel(dtpGED_Vintage, "panGED_Vintage");
    panGED_Vintage->hide();
    auto *vintage = new QHBoxLayout();
    vintage->addWidget(ckbGED_Vintage);
    vintage->addWidget(dtpGED_Vintage, 1);
    form->addRow(qynTr("Date de classement"), vintage);
    mmGED_Complement = Named(new QPlainTextEdit(fields), "mmGED_Complement");
    mmGED_Complement->setMaximumHeight(60);
    form->addRow(qynTr("Complément"), mmGED_Complement);
    mmGED_Note = Named(new QPlainTextEdit(fields), "mmGED_Note");
    mmGED_Note->setMaximumHeight(60);
    form->addRow(qynTr("Note confidentielle"), mmGED_Note);
    cbGED_CustomerVisible = Named(new QComboBox(fields), "cbGED_CustomerVisible");
    // Three visibility choices, from the widest audience to the narrowest; code that reads the
    // choice depends on this index order.
    cbGED_CustomerVisible->addItems({qynTr("Collab., Admin. Client, Utilisateur Client"),
                                     qynTr("Collaborateur, Administrateur Client"),
                                     qynTr("Collaborateur")});
    // Its longest item would widen the column past the panel and hide the fields' right ends
    // (the date pickers' arrows): the closed box shows what fits, the list shows all.
    cbGED_CustomerVisible->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbGED_CustomerVisible->setMinimumContentsLength(12);
    form->addRow(qynTr("Visible par"), cbGED_CustomerVisible);
    dtpGED_ScannedAt = Named(new QDateTimeEdit(fields), "dtpGED_ScannedAt");
    dtpGED_ScannedAt->hide(); // kept for the metadata, never shown
    btGEDApplyToMetadatas = Button(fields, "btGEDApplyToMetadatas", qynTr("Appliquer"),
                                   qynTr("Appliquer à tous les documents sélectionnés"));
    btGEDApplyToMetadatas->hide();
    // Added to the form as a full-width row but hidden; something else must show it.
    form->addRow(btGEDApplyToMetadatas);
    ScBMetadataGED->setWidget(fields);
    gedBox->addWidget(ScBMetadataGED);
    PanMetadataGED->hide();
    return PanMetadataGED;
}

// Shown over the metadata panel.
void TAcquireUi::BuildTypeChooser()
{
    // Parented to PanAll and added to no layout, so it floats at the 320 by 420 size set below.
    PanSelectArboDoc = Panel(PanAll, "PanSelectArboDoc");
    PanSelectArboDoc->SetCaption(qynTr("Sélection"));
    auto *chooser = new QVBoxLayout(PanSelectArboDoc);
    EFiltreTypeGED = Named(new QLineEdit(PanSelectArboDoc), "EFiltreTypeGED");
    EFiltreTypeGED->setToolTip(qynTr("Saisir (même partiellement) le nom recherché"));
    EFiltreTypeGED->setPlaceholderText(qynTr("Rechercher ..."));
    TVSelectArboGED = Named(new QTreeView(PanSelectArboDoc), "TVSelectArboGED");
    TVSelectArboGED->setHeaderHidden(true);
    BtValiderPanSelectArboDoc = Button(PanSelectArboDoc, "BtValiderPanSelectArboDoc",
                                       qynTr("Valider"), qynTr("Fermer la liste déroulante"));
    BtFermerPanSelectArboDoc = Button(PanSelectArboDoc, "BtFermerPanSelectArboDoc",
                                      qynTr("Annuler"), qynTr("Fermer la liste déroulante"));
    auto *chooserButtons = new QHBoxLayout();
    chooserButtons->addStretch(1);
    chooserButtons->addWidget(BtValiderPanSelectArboDoc);
    chooserButtons->addWidget(BtFermerPanSelectArboDoc);
    chooser->addWidget(EFiltreTypeGED);
    chooser->addWidget(TVSelectArboGED, 1);
    chooser->addLayout(chooserButtons);
    PanSelectArboDoc->resize(320, 420);
    PanSelectArboDoc->hide();
}

// Search box, one-column list, bottom grip.
void TAcquireUi::BuildSelectionPopup()
{
    PanSelectItem = Panel(PanAll, "PanSelectItem");
    PanSelectItem->setFrameShape(QFrame::Box);
    auto *popup = new QVBoxLayout(PanSelectItem);
    popup->setContentsMargins(4, 4, 4, 0);
    popup->setSpacing(4);
    EFiltre = Named(new QLineEdit(PanSelectItem), "EFiltre");
    EFiltre->setPlaceholderText(qynTr("Rechercher ..."));
    DBGridFiltreItem = Named(new QTableView(PanSelectItem), "DBGridFiltreItem");
    DBGridFiltreItem->horizontalHeader()->hide();
    DBGridFiltreItem->verticalHeader()->hide();
    // Both headers are hidden and the last section stretches, so the single column fills the
    // width. Rows are 30 pixels high and are picked one at a time, with no editing.
    DBGridFiltreItem->horizontalHeader()->setStretchLastSection(true);
    DBGridFiltreItem->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridFiltreItem->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridFiltreItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridFiltreItem->setShowGrid(false);
    DBGridFiltreItem->verticalHeader()->setDefaultSectionSize(30);
    // A 10-pixel strip that only sets a diagonal resize cursor here; nothing in this file handles
    // a drag on it.
    cyRTResizerPanSelectItem = Panel(PanSelectItem, "cyRTResizerPanSelectItem");
    cyRTResizerPanSelectItem->setFixedHeight(10);
    cyRTResizerPanSelectItem->setCursor(Qt::SizeFDiagCursor);
    popup->addWidget(EFiltre);
    popup->addWidget(DBGridFiltreItem, 1);
    popup->addWidget(cyRTResizerPanSelectItem);
    PanSelectItem->resize(340, 450);
    PanSelectItem->hide();
}

// They float over the whole window, outside the area they disable.
void TAcquireUi::BuildProgressPanels(QWidget *i_Window)
{
    cyProgPanEnvoi = Named(new TQynCyProgressionPanel(i_Window), "cyProgPanEnvoi");
    cyProgPanEnvoi->SetCaption(qynTr("Veuillez patienter pendant l'envoi..."));
    cyProgPanDragNDrop = Named(new TQynCyProgressionPanel(i_Window), "cyProgPanDragNDrop");
    // The drag-and-drop panel gets no caption here, unlike the other two.
    cyProgPanTraitement = Named(new TQynCyProgressionPanel(i_Window), "cyProgPanTraitement");
    cyProgPanTraitement->SetCaption(qynTr("Veuillez patienter durant le traitement..."));
    for (auto *p : {cyProgPanEnvoi, cyProgPanDragNDrop, cyProgPanTraitement})
        p->hide();
}

QAction *TDocumentAreaUi::MenuAction(TreeMenuItem i_eItem) const
{
    switch (i_eItem) {
    case TreeMenuItem::ExpandAll:
        return MIDocs_Maximize;
    case TreeMenuItem::CollapseAll:
        return MIDocs_Minimize;
    case TreeMenuItem::SelectAll:
        return ActionSelectAllDocs;
    case TreeMenuItem::MergeDocuments:
        return PMIDocFusion;
    case TreeMenuItem::MovePageBefore:
        return MIDeplacerAvant;
    case TreeMenuItem::MovePageAfter:
        return MIDeplacerApres;
    case TreeMenuItem::MoveToNewDocument:
        return MIDeplacerVersNouveauDoc;
    case TreeMenuItem::SplitDocument:
        // The split entry is a submenu, so its action in the parent menu is returned, or nullptr
        // when the submenu was not built.
        return PMISplitDoc ? PMISplitDoc->menuAction() : nullptr;
    case TreeMenuItem::AddOnePage:
        return MIAjouter1Page;
    case TreeMenuItem::AddOnePageDuplex:
        return MIAjouter1PageRectoVerso;
    case TreeMenuItem::AddAllPages:
        return MIAjouterPlusieursPages;
    case TreeMenuItem::AddAllPagesDuplex:
        return MIAjouterPlusieursPagesRectoVerso;
    case TreeMenuItem::DeletePages:
        return MISupprimerPage;
    case TreeMenuItem::ReplacePage:
        return MIRemplacerPage;
    case TreeMenuItem::DeleteDocuments:
        return MISupprimerDocument;
    // These items have no action in the tree menu. They and any value outside the enum yield
    // nullptr.
    case TreeMenuItem::Rotate:
    case TreeMenuItem::Unlock:
    case TreeMenuItem::AdjustContrast:
    case TreeMenuItem::Count:
        break;
    }
    return nullptr;
}
