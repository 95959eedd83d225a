/*
 * Shows the preview, title, size, details and actions for the current selection. reloadUI() posts
 * a selection to the main queue, where applyUpdate() stores it and refills the sections in turn.
 * Two answers can come later and are checked before they are shown: the counted size against the
 * URLs in m_files, the movie header against the number in m_updates. The click handlers read the
 * stored selection or locker at the time of the click and pass it on to callbacks and
 * collaborators.
 */
#include "browser/sidebars/RightSidebarViewController.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "VexoLogger/Logger.h"
#include "browser/files/SizeCounting.h"
#include "browser/models/StackedPreview.h"
#include "browser/resources/BrowserResources.h"
#include "browser/sidebars/MediaInfo.h"
#include "common/text/TextFunctions.h"
#include "desktop/FileManager.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/runtime/Locker.h"
#include "lockers/screens/LockerImages.h"
#include "shell/DialogPresenter.h"
#include "uikit/alerts/AlertContents.h"
#include "uikit/controls/LocationButton.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/Fonts.h"
#include "uikit/text/DynamicWidthTextfield.h"

namespace cofferix {

namespace {

using uikit::LockerButtonDTO;
using uikit::LockerLabelDTO;

// How long the previous size text may stay while a new count runs. A count that ends sooner
// replaces the text without the label vanishing in between.
constexpr auto kSizeHideDelay = std::chrono::milliseconds(500);
const QColor kSidebarBackground(27, 30, 34);

QColor whiteAt(qreal opacity) {
    QColor colour(Qt::white);
    colour.setAlphaF(opacity);
    return colour;
}

// The sidebar's buttons: momentary, 12 pt regular, corners of 3.5, no border.
LockerButtonDTO sidebarButtonStyle(const QColor& fontColor, bool shadows,
                                   std::optional<QColor> background, qreal horizontalInset,
                                   qreal verticalInset, LockerButtonDTO::LineBreakMode lineBreak) {
    LockerButtonDTO::Spec spec;
    spec.buttonType = LockerButtonDTO::ButtonType::MomentaryPushIn;
    spec.fontSize = 12;
    spec.fontColor = fontColor;
    spec.shouldUseShadows = shadows;
    spec.backgroundColor = background;
    spec.cornerRadius = 3.5;
    spec.borderColor = Qt::black;
    spec.horizontalInset = horizontalInset;
    spec.verticalInset = verticalInset;
    spec.lineBreakMode = lineBreak;
    return LockerButtonDTO(spec);
}

LockerButtonDTO sidebarActionButtonStyle() {
    return sidebarButtonStyle(whiteAt(0.6), false, std::nullopt, 3, 3,
                              LockerButtonDTO::LineBreakMode::WordWrapping);
}

LockerButtonDTO sidebarLocationButtonStyle() {
    return sidebarButtonStyle(Qt::white, true, QColor(74, 79, 87), 18, 2,
                              LockerButtonDTO::LineBreakMode::TruncatingTail);
}

// A vector picture at the preview's size, two pixels per point.
QImage sidebarPreviewPicture(const QString& resource) {
    QImageReader reader(resource);
    // Set before read(), so the vector picture is rendered at this size instead of being enlarged
    // from a smaller bitmap.
    reader.setScaledSize(QSize(RightSidebarViewController::kPreviewSide * 2,
                               RightSidebarViewController::kPreviewSide * 2));
    QImage image = reader.read();
    // Makes the doubled pixels take up kPreviewSide points on screen. A picture that could not be
    // read stays null, and setTitleAndImage() then clears the image label.
    image.setDevicePixelRatio(2);
    return image;
}

QImage sidebarBrowserPicture(const QString& name) {
    return sidebarPreviewPicture(QStringLiteral(":/cofferix/browser/images/%1.svg").arg(name));
}

// Keeps the order of the files. startSizeLine() compares two such lists directly, so the same
// files in another order count as a different selection there.
QList<QUrl> urlsOf(const std::vector<FileViewModelPtr>& files) {
    QList<QUrl> urls;
    for (const auto& file : files) {
        urls.push_back(file->url());
    }
    return urls;
}

bool isOffloaded(const FileViewModel& file) {
    // A file that has no state counts as not offloaded.
    return file.state() && file.state()->kind() == FileViewModel::State::Case::offloaded;
}

QString selectedItemsTitle(std::size_t count) {
    return uikit::formatLocalized(
        uikit::localizedString(QStringLiteral("right_sidebar_selected_items_title")),
        {QString::number(count)});
}

// The date formats of the date row, made once.
const QString& todayTimeFormat() {
    static const QString format = QStringLiteral("HH:mm");
    return format;
}
const QString& otherDayFormat() {
    static const QString format = QStringLiteral("dd/MM/yy");
    return format;
}

uikit::LockerLabel* makeOutletLabel(const char* name, QWidget* parent) {
    auto* label = new uikit::LockerLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A stack view: a column without margins.
QWidget* makeColumn(const char* name, QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(QLatin1String(name));
    // Giving the layout its widget also installs it, so layout() below finds it. buildView() casts
    // that layout back to QVBoxLayout, so the type here must not change without the casts.
    new QVBoxLayout(column);
    column->layout()->setContentsMargins(0, 0, 0, 0);
    return column;
}

// Moves both widgets into the new row, whatever parent they were made with. The date and media
// functions depend on this: they reach a row through its label's parentWidget() to show or hide
// label and value together. The stretch pushes the second widget to the right edge.
QWidget* makeRow(const char* name, QWidget* parent, QWidget* first, QWidget* second) {
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    first->setParent(row);
    second->setParent(row);
    layout->addWidget(first);
    layout->addStretch();
    layout->addWidget(second);
    return row;
}

}  // namespace

RightSidebarViewController::RightSidebarViewController(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_collaborators(std::move(collaborators)) {
    setObjectName(QStringLiteral("RightSidebarViewController"));
    // Filled in once here, so startSizeLine() can call it without a test. The other collaborators
    // may be missing and are tested where they are used.
    if (!m_collaborators.calculateSize) {
        m_collaborators.calculateSize = calculateSizeInBytes;
    }
    loadBrowserResources();
    loadLockerScreenImages();
    buildView();
    if (m_collaborators.lockers) {
        // With this as the context object, Qt drops the connection when the sidebar is destroyed.
        // The signal's second argument is not needed.
        connect(m_collaborators.lockers.get(), &UserLockersHandler::lockerSyncStateChanged, this,
                [this](Locker* locker, int) { lockerSyncStateChanged(locker); });
    }
}

RightSidebarViewController::~RightSidebarViewController() = default;

// Runs once, from the constructor; updates later only refill these widgets and show or hide them.
// The order of the addWidget() calls is the order from top to bottom, and the last stretch keeps
// the sections together at the top.
void RightSidebarViewController::buildView() {
    auto* outer = new QVBoxLayout(this);
    m_mainContainer = new QWidget(this);
    m_mainContainer->setObjectName(QStringLiteral("mainContainer"));
    outer->addWidget(m_mainContainer);
    auto* content = new QVBoxLayout(m_mainContainer);
    content->setContentsMargins(16, 24, 16, 16);

    m_imageView = new QLabel(m_mainContainer);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setFixedSize(kPreviewSide, kPreviewSide);
    m_imageView->setAlignment(Qt::AlignCenter);
    content->addWidget(m_imageView, 0, Qt::AlignHCenter);

    m_titleLabel = new uikit::DynamicWidthTextfield(m_mainContainer);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    content->addWidget(m_titleLabel);
    m_sizeLabel = makeOutletLabel("sizeLabel", m_mainContainer);
    m_sizeLabel->setAlignment(Qt::AlignHCenter);
    content->addWidget(m_sizeLabel);

    m_buttonView = new QWidget(m_mainContainer);
    m_buttonView->setObjectName(QStringLiteral("buttonView"));
    auto* buttons = new QHBoxLayout(m_buttonView);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_quickLookButton = new uikit::LockerButton(m_buttonView);
    m_quickLookButton->setObjectName(QStringLiteral("quickLookButton"));
    m_exportDecryptedButton = new uikit::LockerButton(m_buttonView);
    m_exportDecryptedButton->setObjectName(QStringLiteral("exportDecryptedButton"));
    buttons->addStretch();
    buttons->addWidget(m_quickLookButton);
    buttons->addWidget(m_exportDecryptedButton);
    buttons->addStretch();
    content->addWidget(m_buttonView);
    m_quickLookButton->configure(
        uikit::localizedString(QStringLiteral("right_sidebar_quick_look_button_title")),
        sidebarActionButtonStyle());
    m_exportDecryptedButton->configure(
        uikit::localizedString(QStringLiteral("right_sidebar_export_button_title")),
        sidebarActionButtonStyle());
    connect(m_quickLookButton, &QPushButton::clicked, this, [this] { quickLookButtonAction(); });
    connect(m_exportDecryptedButton, &QPushButton::clicked, this,
            [this] { exportDecryptedButtonAction(); });

    m_separatorView = new QWidget(m_mainContainer);
    m_separatorView->setObjectName(QStringLiteral("separatorView"));
    m_separatorView->setFixedHeight(1);
    // A plain child widget does not paint its palette's background by itself; without this the
    // separator line would not be seen.
    m_separatorView->setAutoFillBackground(true);
    QPalette separator = m_separatorView->palette();
    separator.setColor(QPalette::Window, whiteAt(0.2));
    m_separatorView->setPalette(separator);
    content->addWidget(m_separatorView);

    m_detailsInfoStackView = makeColumn("detailsInfoStackView", m_mainContainer);
    auto* details = static_cast<QVBoxLayout*>(m_detailsInfoStackView->layout());
    m_detailsLabel = makeOutletLabel("detailsLabel", m_detailsInfoStackView);
    m_detailsLabel->configure(uikit::localizedString(QStringLiteral("right_sidebar_details_label")),
                              LockerLabelDTO::regular11White85());
    details->addWidget(m_detailsLabel);
    // The sidebar is only a first parent for these labels; makeRow() moves them into their row.
    m_dateModifiedLabel = makeOutletLabel("dateModifiedLabel", this);
    m_dateModifiedValueLabel = makeOutletLabel("dateModifiedValueLabel", this);
    details->addWidget(makeRow("dateModifiedRow", m_detailsInfoStackView, m_dateModifiedLabel,
                               m_dateModifiedValueLabel));
    m_mediaInfoTitleLabel = makeOutletLabel("mediaInfoTitleLabel", this);
    m_mediaInfoTitleValueLabel = makeOutletLabel("mediaInfoTitleValueLabel", this);
    details->addWidget(makeRow("mediaInfoTitleRow", m_detailsInfoStackView, m_mediaInfoTitleLabel,
                               m_mediaInfoTitleValueLabel));
    m_mediaInfoSubtitleLabel = makeOutletLabel("mediaInfoSubtitleLabel", this);
    m_mediaInfoSubtitleValueLabel = makeOutletLabel("mediaInfoSubtitleValueLabel", this);
    details->addWidget(makeRow("mediaInfoSubtitleRow", m_detailsInfoStackView,
                               m_mediaInfoSubtitleLabel, m_mediaInfoSubtitleValueLabel));
    content->addWidget(m_detailsInfoStackView);

    m_locationStackView = makeColumn("locationStackView", m_mainContainer);
    auto* location = static_cast<QVBoxLayout*>(m_locationStackView->layout());
    m_locationLabel = makeOutletLabel("locationLabel", m_locationStackView);
    m_locationLabel->configure(
        uikit::localizedString(QStringLiteral("right_sidebar_location_label")),
        LockerLabelDTO::regular12White60());
    location->addWidget(m_locationLabel);
    m_locationButton = new uikit::LocationButton(m_locationStackView);
    m_locationButton->setObjectName(QStringLiteral("locationButton"));
    location->addWidget(m_locationButton, 0, Qt::AlignLeft);
    connect(m_locationButton, &QPushButton::clicked, this, [this] { locationButtonAction(); });
    // Hidden until setLocation() has a locker that is not a cloud one to show.
    m_locationStackView->hide();
    content->addWidget(m_locationStackView);

    // The locker's sync-state button joins this column once the sync-state views exist.
    m_accessLabel = makeOutletLabel("accessLabel", this);
    m_accessCounterLabel = makeOutletLabel("accessCounterLabel", this);
    m_accessStackView =
        makeRow("accessStackView", m_mainContainer, m_accessLabel, m_accessCounterLabel);
    // Clicks on the counter are caught in eventFilter(), so the label needs this filter to act as
    // a button.
    m_accessCounterLabel->installEventFilter(this);
    m_accessStackView->hide();
    content->addWidget(m_accessStackView);
    content->addStretch();
}

void RightSidebarViewController::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kSidebarBackground);
}

bool RightSidebarViewController::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, as only a mouse event may be read as a QMouseEvent.
    // Returning true ends the handling of the release; other events go on to the base class.
    if (watched == m_accessCounterLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        didClickAccessCounterLabel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RightSidebarViewController::reloadUI(std::vector<FileViewModelPtr> files,
                                          RightSidebarItemType type, std::shared_ptr<Locker> locker,
                                          std::optional<int> shareUsersCount) {
    // The lambda is mutable so that the captured files and locker can be moved on to
    // applyUpdate(); in a const lambda std::move would only copy them. The QPointer covers a
    // sidebar destroyed before the queue gets to the update.
    dispatch::main().post([self = QPointer<RightSidebarViewController>(this),
                           files = std::move(files), type, locker = std::move(locker),
                           shareUsersCount]() mutable {
        if (self) {
            self->applyUpdate(std::move(files), type, std::move(locker), shareUsersCount);
        }
    });
}

void RightSidebarViewController::lockerSyncStateChanged(Locker* reported) {
    // Lockers are matched by their container's path and not by pointer, so a report from another
    // Locker object for the same container still counts.
    if (!m_locker || !reported ||
        reported->containerURL().path() != m_locker->containerURL().path()) {
        return;
    }
    const auto& state = reported->syncStateHandler().state();
    // A report without a state, or from a locker that is not a cloud one, leaves the stored state
    // as it was.
    if (!state || reported->type() != LockerType::cloud) {
        return;
    }
    m_lockerSyncState = state;
}

void RightSidebarViewController::applyUpdate(std::vector<FileViewModelPtr> files,
                                             RightSidebarItemType type,
                                             std::shared_ptr<Locker> locker,
                                             std::optional<int> shareUsersCount) {
    // Makes a movie header still being read for the previous selection out of date. This must come
    // before setMediaRows(), which lets applyMovieHeader() capture the new number.
    ++m_updates;
    m_mainContainer->show();
    // The state a click reports is the shown locker's own, not the last one the listener heard.
    if (locker) {
        const auto& state = locker->syncStateHandler().state();
        // A locker of another type clears the state, so the sync handlers have nothing to report
        // for it.
        m_lockerSyncState = locker->type() == LockerType::cloud ? state : std::nullopt;
    }
    // Stored before startSizeLine(), because the count's completion compares its files with
    // m_files and would drop its own answer if the old selection were still there.
    m_files = files;
    m_type = type;
    m_locker = locker;
    startSizeLine(files, type);
    setTitleAndImage(files, type, locker);
    setButtons(files, type);
    m_detailsInfoStackView->setVisible(type != RightSidebarItemType::searchItems);
    setDateRow(files);
    setMediaRows(files, type);
    if (type == RightSidebarItemType::locker && locker) {
        setLocation(*locker);
        setAccess(*locker, shareUsersCount);
    }
}

// Splits the selection in two: offloaded files add the size they already carry, the others are
// counted by the collaborator. The sum goes to showSize(), at once if nothing has to be counted.
void RightSidebarViewController::startSizeLine(const std::vector<FileViewModelPtr>& files,
                                               RightSidebarItemType type) {
    // Set here and cleared by showSize(). If a size is shown before the delay is over, the delayed
    // call finds false and leaves the label alone.
    m_sizeLabelNeedToHidde = true;
    dispatch::main().postAfter(kSizeHideDelay, [self = QPointer<RightSidebarViewController>(this)] {
        if (self && self->m_sizeLabelNeedToHidde) {
            self->m_sizeLabel->hide();
        }
    });
    std::int64_t offloadedSum = 0;
    QList<QUrl> others;
    for (const auto& file : files) {
        if (isOffloaded(*file)) {
            // An offloaded file whose size is not known adds nothing to the sum.
            offloadedSum += file->sizeInBytes().value_or(0);
        } else {
            others.push_back(file->url());
        }
    }
    // Also the way taken by an empty selection, which passes on a sum of 0.
    if (others.isEmpty()) {
        showSize(offloadedSum, files, type);
        return;
    }
    const auto skip = [](const QUrl& url) {
        // suffix() is the part after the last dot, and a match anywhere in it is enough: both
        // a.cx~sync and a.cx~sync2 are left out of the count.
        return QFileInfo(url.path()).suffix().contains(QLatin1String("cx~sync"));
    };
    m_collaborators.calculateSize(
        others, skip,
        [self = QPointer<RightSidebarViewController>(this), files, type, offloadedSum](
            std::optional<std::int64_t> counted, std::exception_ptr error) {
            // Drops an answer that comes after the selection has changed. A failed count returns
            // here too and leaves m_sizeLabelNeedToHidde set, so the delayed call takes the old
            // text away. self is tested before its members are read.
            if (error || !self || !self->m_files || urlsOf(*self->m_files) != urlsOf(files)) {
                return;
            }
            // With 3000 bytes counted and 2000 offloaded, the line shows the size of 5000.
            self->showSize(counted.value_or(0) + offloadedSum, files, type);
        });
}

void RightSidebarViewController::showSize(std::int64_t bytes,
                                          const std::vector<FileViewModelPtr>& files,
                                          RightSidebarItemType type) {
    const QString size = formatFileSize(bytes);
    // The folder and locker texts are localized patterns with the size as their one argument.
    const auto grouped = [&](const char* key) {
        return uikit::formatLocalized(uikit::localizedString(QLatin1String(key)), {size});
    };
    QString text;
    switch (type) {
        case RightSidebarItemType::folder:
            text = grouped("right_sidebar_folder_group_title");
            break;
        case RightSidebarItemType::locker:
            text = grouped("right_sidebar_locker_group_title");
            break;
        case RightSidebarItemType::items:
            // A single file shows its kind before the size; several files may differ in kind, so
            // only their joint size is shown.
            text = files.size() == 1 ? files.front()->kind() + QStringLiteral(" - ") + size : size;
            break;
        case RightSidebarItemType::searchItems:
            // Search results show a fixed text, and the byte count is not used.
            text = uikit::localizedString(QStringLiteral("right_sidebar_search_results"));
            break;
        case RightSidebarItemType::empty:
            break;
    }
    m_sizeLabel->configure(text, LockerLabelDTO::regular12White60());
    m_sizeLabel->setToolTip(text);
    m_sizeLabel->show();
    // Calls off the hide that startSizeLine() scheduled, if it has not run yet.
    m_sizeLabelNeedToHidde = false;
}

void RightSidebarViewController::setTitleAndImage(const std::vector<FileViewModelPtr>& files,
                                                  RightSidebarItemType type,
                                                  const std::shared_ptr<Locker>& locker) {
    QList<QUrl> sorted = urlsOf(files);
    // Sorted by path, descending, so that the order of selection does not matter: picking a then b
    // and picking b then a both give b, a, and the picture is not built again.
    std::sort(sorted.begin(), sorted.end(),
              [](const QUrl& a, const QUrl& b) { return a.path() > b.path(); });
    // The URL lists are compared, not their hashes, and the type too: search results that are
    // the files just shown get the search image.
    if (m_shownSelection && m_shownSelection->first == sorted && m_shownSelection->second == type) {
        return;
    }
    m_lastSelectedHashValue = qHash(sorted);
    m_shownSelection.emplace(sorted, type);

    QImage image;
    QString title;
    // A lambda, so the stacked preview is made only in the two cases that show it.
    const auto pile = [&] { return makeStackedPreview(files, kPreviewSide, kPreviewSide); };
    switch (type) {
        case RightSidebarItemType::locker:
            if (!locker) {
                image = sidebarBrowserPicture(QStringLiteral("preview_local"));
            } else {
                title = locker->containerURL().fileName();
                // A locker that is not a cloud one gets the local picture whatever its version;
                // the version divides only cloud lockers, with those below v3 shown as outdated.
                if (locker->type() != LockerType::cloud) {
                    image = sidebarBrowserPicture(QStringLiteral("preview_local"));
                } else if (locker->configVersion() < ConfigVersion::v3) {
                    image = sidebarBrowserPicture(
                        QStringLiteral("lockers-migration-rightsidebar-locker-outdated-icon"));
                } else {
                    // Loaded through sidebarPreviewPicture(), as this constant is passed as the
                    // resource path itself and not as a name to be put into the browser's image
                    // path.
                    image = sidebarPreviewPicture(QLatin1String(lockerimages::deletionPreview));
                }
            }
            break;
        case RightSidebarItemType::folder:
            image = pile();
            title = files.empty() ? QString() : files.front()->url().fileName();
            break;
        case RightSidebarItemType::items:
            image = pile();
            if (files.size() == 1) {
                // Splits the name at its last dot: archive.tar.gz gives the base archive.tar and
                // the suffix gz. The suffix is the first argument of the call below.
                const QFileInfo name(files.front()->url().fileName());
                title = fileNameWithExtension(name.suffix(), name.completeBaseName());
            } else if (files.size() > 1) {
                title = selectedItemsTitle(files.size());
            }
            break;
        case RightSidebarItemType::searchItems:
            image = sidebarBrowserPicture(QStringLiteral("right_sidebar_search_icon"));
            title = selectedItemsTitle(files.size());
            break;
        case RightSidebarItemType::empty:
            break;
    }
    m_titleLabel->setFont(uikit::systemFont(14, uikit::FontWeight::Regular));
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, whiteAt(0.85));
    m_titleLabel->setPalette(palette);
    m_titleLabel->setStringValue(title);
    m_titleLabel->setToolTip(title);
    m_shownImage = image;
    if (image.isNull()) {
        // Without this the picture of the previous selection would remain when the new one has
        // none.
        m_imageView->clear();
    } else {
        m_imageView->setPixmap(QPixmap::fromImage(image));
    }
}

// Quick look and export are decided separately. A folder keeps quick look but not export, and one
// offloaded file among three items is enough to hide export for the whole selection.
void RightSidebarViewController::setButtons(const std::vector<FileViewModelPtr>& files,
                                            RightSidebarItemType type) {
    const bool hideQuickLook =
        type == RightSidebarItemType::locker || type == RightSidebarItemType::searchItems;
    const bool hideExport = type == RightSidebarItemType::folder ||
                            type == RightSidebarItemType::locker ||
                            type == RightSidebarItemType::searchItems ||
                            std::any_of(files.begin(), files.end(),
                                        [](const auto& file) { return isOffloaded(*file); });
    if (hideQuickLook && hideExport) {
        // Hiding the container takes the whole button row out of the layout. The buttons keep
        // their own flags, which are set again the next time the container is shown.
        m_buttonView->hide();
        return;
    }
    m_buttonView->show();
    m_quickLookButton->setVisible(!hideQuickLook);
    m_exportDecryptedButton->setVisible(!hideExport);
}

void RightSidebarViewController::setDateRow(const std::vector<FileViewModelPtr>& files) {
    QWidget* row = m_dateModifiedValueLabel->parentWidget();
    // The first file speaks for the whole selection, and an empty selection has no date, which
    // hides the row.
    const std::optional<QDateTime> date =
        files.empty() ? std::nullopt : files.front()->modificationDate();
    if (!date) {
        row->hide();
        return;
    }
    // Converted before the day is compared: a file changed at 23:30 UTC belongs to the next day
    // where local time is two hours ahead.
    const QDateTime local = date->toLocalTime();
    const QString value =
        local.date() == QDate::currentDate()
            ? uikit::localizedString(QStringLiteral("right_sidebar_today_label")) + ' ' +
                  QLocale().toString(local, todayTimeFormat())
            : QLocale().toString(local, otherDayFormat());
    m_dateModifiedLabel->configure(
        uikit::localizedString(QStringLiteral("right_sidebar_date_modified_label")),
        LockerLabelDTO::regular12White60());
    m_dateModifiedValueLabel->configure(value, LockerLabelDTO::regular12White60());
    row->show();
}

void RightSidebarViewController::setMediaRows(const std::vector<FileViewModelPtr>& files,
                                              RightSidebarItemType type) {
    // Both rows are hidden first, since what follows may fill one, both or neither, and a row left
    // over from the last file would be wrong for this one.
    m_mediaInfoTitleLabel->parentWidget()->hide();
    m_mediaInfoSubtitleLabel->parentWidget()->hide();
    // The size test must come first, as front() is valid only when there is a file.
    if (files.size() != 1 || isOffloaded(*files.front()) || type != RightSidebarItemType::items) {
        return;
    }
    const FileViewModelPtr& file = files.front();
    switch (mediaKind(file->url())) {
        case MediaKind::image: {
            // Read in place, so these rows are ready when the function returns. Size and
            // resolution are tested apart, because a picture may have a size but no density.
            const ImageMediaInfo info = imageMediaInfo(file->url());
            if (info.size) {
                showMediaRow(false, "right_sidebar_dimensions_label_title",
                             mediaDimensionsText(*info.size));
            }
            if (info.resolution) {
                showMediaRow(true, "right_sidebar_resolution_label_title",
                             mediaDimensionsText(*info.resolution));
            }
            break;
        }
        case MediaKind::audiovisual:
            applyMovieHeader(file);
            break;
        case MediaKind::other:
            break;
    }
}

// Fills and shows one of two rows: false picks the title row, used for dimensions, and true the
// subtitle row, used for resolution or duration. Showing the label's parent brings up label and
// value together.
void RightSidebarViewController::showMediaRow(bool subtitle, const char* key, const QString& text) {
    uikit::LockerLabel* label = subtitle ? m_mediaInfoSubtitleLabel : m_mediaInfoTitleLabel;
    uikit::LockerLabel* value =
        subtitle ? m_mediaInfoSubtitleValueLabel : m_mediaInfoTitleValueLabel;
    label->configure(uikit::localizedString(QLatin1String(key)),
                     LockerLabelDTO::regular12White60());
    value->configure(text, LockerLabelDTO::regular12White60());
    label->parentWidget()->show();
}

// Reads the header on a background queue and returns at once; the rows stay hidden until the
// answer is back on the main queue. The URL and the update number are captured by value, so the
// background part reads no member of the sidebar.
void RightSidebarViewController::applyMovieHeader(const FileViewModelPtr& file) {
    dispatch::globalQueue(dispatch::QoS::UserInitiated)
        .async([self = QPointer<RightSidebarViewController>(this), url = file->url(),
                update = m_updates] {
            std::optional<MovieHeader> header = videoMediaInfo(url);
            dispatch::main().post([self, header, update] {
                // If update 7 started the read and update 8 has come since, the answer is dropped,
                // even when both updates show the same file.
                if (!self || self->m_updates != update) {
                    return;
                }
                if (header) {
                    self->showMediaRow(false, "right_sidebar_dimensions_label_title",
                                       mediaDimensionsText(header->size));
                    self->showMediaRow(true, "right_sidebar_duration_label_title",
                                       mediaDurationText(header->durationSeconds));
                }
                // Sent for a file without a readable header as well, so a listener learns that the
                // read is over. Answers dropped above send nothing.
                emit self->movieHeaderRead();
            });
        });
}

void RightSidebarViewController::setLocation(const Locker& locker) {
    // Set ahead of the return for cloud lockers, so the stored URL follows the shown locker
    // whatever its type.
    m_currentLockerUrl = locker.containerURL();
    if (locker.type() == LockerType::cloud) {
        m_locationStackView->hide();
        return;
    }
    // Names the folder that holds the container: for /data/docs/box the path is /data/docs and the
    // button reads docs.
    const QFileInfo holder(QFileInfo(locker.containerURL().toLocalFile()).absolutePath());
    m_locationButton->configure(holder.fileName(), sidebarLocationButtonStyle());
    m_locationStackView->show();
}

void RightSidebarViewController::setAccess(const Locker& locker,
                                           std::optional<int> shareUsersCount) {
    // Shown only for a cloud locker with a known count; a count of 0 is known and is shown.
    if (!shareUsersCount || locker.type() != LockerType::cloud) {
        m_accessStackView->hide();
        return;
    }
    const auto style = LockerLabelDTO::regular12White60();
    m_accessLabel->configure(
        uikit::localizedString(QStringLiteral("right_sidebar_acess_given_label_title")), style);
    // 0 and 1 take the singular text, 2 and more the plural.
    const char* key = *shareUsersCount < 2 ? "right_sidebar_acess_given_suffix_singular"
                                           : "right_sidebar_acess_given_suffix_plurar";
    m_accessCounterLabel->configure(
        uikit::formatLocalized(uikit::localizedString(QLatin1String(key)),
                               {QString::number(*shareUsersCount)}),
        style);
    m_accessStackView->show();
}

// Needs both a state and a locker, as the callback receives the two together.
void RightSidebarViewController::syncStatusButtonAction() {
    if (m_lockerSyncState && m_locker && onSyncStateClick) {
        onSyncStateClick(*m_lockerSyncState, m_locker);
    }
}

void RightSidebarViewController::syncStateButtonAction() {
    if (!m_lockerSyncState) {
        return;
    }
    // Only the offline state brings up the alert, and its answer is ignored because there is
    // nothing to choose. The log line below is written for other states too.
    if (m_lockerSyncState->kind() == SyncState::Case::offline && m_collaborators.dialogs) {
        m_collaborators.dialogs->showAlert(uikit::InternetConnectionDTO(),
                                           [](DialogPresenter::AlertButton) {});
    }
    logInfo("State changed in right sidebar");
}

void RightSidebarViewController::locationButtonAction() {
    if (!m_currentLockerUrl) {
        return;
    }
    QString path = QFileInfo(m_currentLockerUrl->toLocalFile()).absolutePath();
    // The first slash goes before the others are spaced out, or the text would begin with a
    // separator: /data/docs becomes data/docs and then data / docs.
    if (path.startsWith('/')) {
        path.remove(0, 1);
    }
    path.replace('/', QStringLiteral(" / "));
    auto* menu = new QMenu(
        uikit::localizedString(QStringLiteral("right_sidebar_location_menu_title")), this);
    menu->setObjectName(QStringLiteral("locationMenu"));
    // Each click makes a new menu, so each one deletes itself on closing and they do not pile up
    // under the sidebar.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Disabled, so the path is there to be read and cannot be chosen.
    menu->addAction(path)->setEnabled(false);
    menu->addSeparator();
    connect(menu->addAction(
                uikit::localizedString(QStringLiteral("right_sidebar_show_in_finder_menu_item"))),
            &QAction::triggered, this, [this] { showInFinderAction(); });
    m_locationMenu = menu;
    // Lines up the right edges, just under the button: with a button 80 wide and a menu 200 wide,
    // x is -120. The size hint is read after the entries are added, since they determine the
    // width.
    const QPoint at(m_locationButton->width() - menu->sizeHint().width(),
                    m_locationButton->height());
    // popup() returns at once, so the menu has to outlive this function and cannot be a local
    // object.
    menu->popup(m_locationButton->mapToGlobal(at));
}

void RightSidebarViewController::showInFinderAction() {
    if (!m_locker) {
        return;
    }
    if (m_collaborators.fileManager) {
        m_collaborators.fileManager->showItem(m_locker->containerURL().toLocalFile());
    }
    logInfo("Show in finder button pressed in right sidebar");
}

// Passes the URLs of the selection as it is at the click. Before the first update there is none,
// and the click does nothing.
void RightSidebarViewController::quickLookButtonAction() {
    if (!m_files) {
        return;
    }
    if (toggleQuickLookPanel) {
        toggleQuickLookPanel(urlsOf(*m_files));
    }
    logInfo("Quick look button pressed");
}

void RightSidebarViewController::exportDecryptedButtonAction() {
    // Recorded before the selection is tested, so a click with nothing selected leaves a
    // breadcrumb as well.
    if (m_collaborators.leaveClickBreadcrumb) {
        m_collaborators.leaveClickBreadcrumb(m_exportDecryptedButton->text(), sidebarString);
    }
    if (!m_files) {
        return;
    }
    if (onDecrypt) {
        // The source tells the receiver that the export was started from this panel.
        onDecrypt(urlsOf(*m_files), ExportDecryptedSource::previewPanelSource);
    }
    logInfo("Export decrypted files button pressed");
}

void RightSidebarViewController::didClickAccessCounterLabel() {
    // The click is tracked before sharing starts, and each step runs even if the other's
    // collaborator is missing.
    if (m_collaborators.track) {
        m_collaborators.track({EventCategory::lockerShare, EventAction::manageShare,
                               QStringLiteral("previewPanel"), 0});
    }
    if (m_collaborators.shareCurrentLocker) {
        m_collaborators.shareCurrentLocker();
    }
}

// Writes to the collaborator's logger if one was given, else to the application's.
void RightSidebarViewController::logInfo(const char* line) const {
    (m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()).info(line);
}

}  // namespace cofferix
