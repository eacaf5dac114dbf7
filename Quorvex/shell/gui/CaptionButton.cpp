// Caption buttons: the two registries, painting, hit-testing and the dialogs' caption strip.
#include "Quorvex/shell/gui/CaptionButton.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/GuiBridge.h"
#include "platform/ui/ResourceModule.h"

namespace caption {
namespace {

// Leads painting and mouse events from a host to the buttons of its window, using two process-wide
// lists: buttons by key, and windows with the host that places their buttons. A button is given
// its owner, hooked and then registered; from then on the host supplies its rectangle by position
// index, and changes of its state go back to the host as repaint requests. The lists own neither
// buttons nor windows. The window pointer turns null when the window is destroyed, while the host
// is a plain pointer to the window itself or to a strip that is its child.
struct HookedWindow {
    QPointer<QWidget> owner;
    ICaptionHost *host;
};

std::vector<HookedWindow> &hookedWindows() {
    static std::vector<HookedWindow> windows;
    return windows;
}

// Keys rise with each registration and the map sorts by key, so buttons are painted and hit-tested
// in the order they were registered.
uint32_t &nextKey() {
    static uint32_t key = 1;
    return key;
}

auto findHooked(const QWidget *owner) {
    auto &windows = hookedWindows();
    return std::find_if(windows.begin(), windows.end(), [&](const HookedWindow &w) { return w.owner == owner; });
}

QColor qColour(COLORREF colour) {
    // A COLORREF keeps red in its lowest byte and blue in the third: 0x0000FF is pure red, giving
    // QColor(255, 0, 0).
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

std::map<uint32_t, CCaptionButton *> &registry() {
    static std::map<uint32_t, CCaptionButton *> buttons;
    return buttons;
}

// The list is a copy, so a loop over it does not depend on the registry's iterators; the buttons
// in it are not owned.
std::vector<CCaptionButton *> buttonsOf(const QWidget *owner) {
    std::vector<CCaptionButton *> buttons;
    for (const auto &[key, button] : registry())
        if (owner && button->Owner() == owner)
            buttons.push_back(button);
    return buttons;
}

bool isHooked(const QWidget *owner) {
    return owner && findHooked(owner) != hookedWindows().end();
}

ICaptionHost *hostOf(const QWidget *owner) {
    auto it = findHooked(owner);
    return it == hookedWindows().end() ? nullptr : it->host;
}

size_t hookedCount() {
    return hookedWindows().size();
}

void paintButtons(const QWidget *owner, QPainter &painter, const ICaptionHost &host) {
    for (CCaptionButton *button : buttonsOf(owner))
        button->Paint(painter, host.CaptionButtonRect(button->m_index));
}

bool hitButtons(const QWidget *owner, const QPoint &point, CCaptionButton::HitMode mode) {
    // HitTest can call into the host even when it returns false, through ClearHot. Should the
    // window be gone after that, the loop ends before it touches further buttons, which belong to
    // their window.
    QPointer<const QWidget> guard(owner);
    for (CCaptionButton *button : buttonsOf(owner)) {
        if (button->HitTest(point, mode))
            return true;
        if (!guard)
            return true;
    }
    return false;
}

void clearHot(const QWidget *owner) {
    for (CCaptionButton *button : buttonsOf(owner))
        button->ClearHot();
}

// Remembers a hooked window; the first hook wins.
static void addHooked(QWidget *owner, ICaptionHost *host) {
    hookedWindows().push_back({owner, host});
}

static void removeHooked(const QWidget *owner) {
    auto it = findHooked(owner);
    if (it != hookedWindows().end())
        hookedWindows().erase(it);
}

CaptionStrip::CaptionStrip(QWidget *dialog) : QWidget(dialog) {
    setObjectName(QStringLiteral("captionStrip"));
    // Without tracking, Qt reports moves only while a mouse button is held, and no button would
    // turn hot under a passing pointer.
    setMouseTracking(true);
    dialog->installEventFilter(this);
    Relayout();
    show();
}

QRect CaptionStrip::CaptionButtonRect(int32_t index) const {
    // Places are counted from the right edge, 20 pixels apart. In a strip 41 pixels wide, index 1
    // covers x 23 to 40 and index 2 covers 3 to 20.
    const int right = width() - 1 - (index - 1) * (kStripButtonSize + 2);
    return QRect(right - kStripButtonSize + 1, 1, kStripButtonSize, kStripButtonSize);
}

void CaptionStrip::UpdateCaptionButtons() {
    Relayout();
    update();
}

// The width follows the highest index, not the number of buttons, so a gap in the indexes keeps
// its room: a highest index of 3 gives 61 pixels. Starting at 1 leaves room for one button before
// any is registered, as when the constructor calls this. Raising the strip keeps it above sibling
// controls created after it.
void CaptionStrip::Relayout() {
    int32_t highest = 1;
    for (CCaptionButton *button : buttonsOf(parentWidget()))
        highest = std::max(highest, button->m_index);
    const int stripWidth = highest * (kStripButtonSize + 2) + 1;
    setGeometry(parentWidget()->width() - stripWidth - 2, 2, stripWidth, kStripButtonSize + 2);
    raise();
}

bool CaptionStrip::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Relayout();
    return QWidget::eventFilter(watched, event);
}

void CaptionStrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintButtons(parentWidget(), painter, *this);
}

void CaptionStrip::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        hitButtons(parentWidget(), event->position().toPoint(), CCaptionButton::HitMode::Click);
    event->accept();
}

void CaptionStrip::mouseDoubleClickEvent(QMouseEvent *event) {
    // Qt sends a double click in place of the second press, so without this the second of two
    // quick clicks would not toggle the button.
    mousePressEvent(event);
}

void CaptionStrip::mouseMoveEvent(QMouseEvent *event) {
    hitButtons(parentWidget(), event->position().toPoint(), CCaptionButton::HitMode::Move);
    event->accept();
}

void CaptionStrip::leaveEvent(QEvent *) {
    clearHot(parentWidget());
}

} // namespace caption

CCaptionButton::CCaptionButton() = default;

CCaptionButton::~CCaptionButton() {
    auto &buttons = caption::registry();
    // The button leaves the registry before the check below, which would otherwise still count it
    // and never find the window without buttons. The whole map is walked because the button does
    // not keep its key.
    for (auto it = buttons.begin(); it != buttons.end();)
        it = it->second == this ? buttons.erase(it) : std::next(it);
    // The window stops carrying buttons with its last one.
    if (m_owner && caption::buttonsOf(m_owner).empty()) {
        // A window that is its own host has no such child, and deleting null does nothing. The
        // window's entry is removed before the strip its host pointer refers to.
        QWidget *strip = m_owner->findChild<QWidget *>(QStringLiteral("captionStrip"), Qt::FindDirectChildrenOnly);
        caption::removeHooked(m_owner);
        delete strip;
    }
}

ICaptionHost *CCaptionButton::host() const {
    return caption::hostOf(m_owner);
}

int CCaptionButton::HookFrame() {
    if (!m_owner)
        return 0;
    // Later buttons of the same window share the host that the first one set up.
    if (caption::isHooked(m_owner))
        return 1;
    if (auto *frame = dynamic_cast<ICaptionHost *>(m_owner.data())) {
        caption::addHooked(m_owner, frame);
        return 1;
    }
    // Only a top-level window gets a strip. A child widget that is not a host itself is refused,
    // and its buttons stay without a host.
    if (!m_owner->isWindow())
        return 0;
    caption::addHooked(m_owner, new caption::CaptionStrip(m_owner));
    return 1;
}

uint32_t CCaptionButton::Register() {
    const uint32_t key = caption::nextKey()++;
    caption::registry()[key] = this;
    // A strip sizes itself by the highest index, so m_index has to be set before this call for the
    // button to get its room at once.
    if (ICaptionHost *h = host())
        h->UpdateCaptionButtons();
    return key;
}

void CCaptionButton::OnClick() {
    m_pressed = m_pressed ? 0 : 1;
    if (ICaptionHost *h = host())
        h->UpdateCaptionButtons();
    // The message goes out last: the new state is already in place when the owner's handler runs,
    // and neither this method nor its callers Click and HitTest touch the button afterwards.
    if (auto *target = dynamic_cast<platform::ui::IMessageTarget *>(m_owner.data()))
        target->onRegisteredMessage(platform::ui::RegisteredMessage::HitCaptionButton,
                                    static_cast<uintptr_t>(m_clickIndex), m_pressed);
}

void CCaptionButton::Click() {
    m_hot = 0;
    // OnClick reports m_clickIndex, which is otherwise set by Paint; taking it from m_index makes
    // it right for a button not painted yet.
    m_clickIndex = m_index;
    OnClick();
}

bool CCaptionButton::HitTest(const QPoint &point, HitMode mode) {
    ICaptionHost *h = host();
    if (!h)
        return false;
    const QRect rect = h->CaptionButtonRect(m_index);
    if (!rect.contains(point)) {
        ClearHot();
        return false;
    }
    if (mode == HitMode::Click) {
        Click();
        return true;
    }
    // A button that is already hot reports no change, which avoids a repaint on every mouse move
    // across it.
    if (m_hot)
        return false;
    m_hot = 1;
    h->UpdateCaptionButtons();
    return true;
}

void CCaptionButton::ClearHot() {
    if (!m_hot)
        return;
    m_hot = 0;
    if (ICaptionHost *h = host())
        h->UpdateCaptionButtons();
}

std::pair<COLORREF, COLORREF> CCaptionButton::BorderColours() const {
    // A light top-left edge with a dark bottom-right one looks raised; a pressed toggle has black
    // and white the other way round and looks sunken. Toggles are decided first, so m_hot has no
    // effect on their border.
    if (m_toggleStyle)
        return m_pressed ? std::pair{RGBColour(0, 0, 0), RGBColour(255, 255, 255)}
                         : std::pair{RGBColour(235, 235, 235), RGBColour(0, 0, 0)};
    if (m_hot && !m_pressed)
        return {RGBColour(255, 255, 255), RGBColour(155, 155, 150)};
    if (m_hot)
        return {RGBColour(230, 230, 230), RGBColour(233, 233, 233)};
    return {RGBColour(235, 235, 235), RGBColour(0, 0, 0)};
}

void CCaptionButton::Paint(QPainter &painter, const QRect &rect) {
    m_clickIndex = m_index;
    m_rect = rect;
    draw(painter, rect);
}

QPixmap CCaptionButton::Picture(int size) const {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Drawing directly, not through Paint, leaves m_rect and m_clickIndex as the caption last set
    // them.
    draw(painter, picture.rect());
    return picture;
}

void CCaptionButton::draw(QPainter &painter, const QRect &rect) const {
    const QImage image = platform::ui::resources().image(m_pressed ? m_bitmapPressed : m_bitmapNormal);
    if (!image.isNull())
        painter.drawImage(rect, image);
    else
        painter.fillRect(rect, QColor(212, 208, 200));
    const auto [topLeft, bottomRight] = BorderColours();
    painter.save();
    painter.setPen(caption::qColour(topLeft));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(caption::qColour(bottomRight));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.restore();
}
