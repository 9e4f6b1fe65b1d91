/*
 * Shows the about box: company and product texts from the application settings, a web address and
 * an animated banner. A timer that runs while the form is visible advances the banner by one
 * frame, and the banner paints its rings over the picture. The web address becomes a clickable
 * link only if it passes the check in AboutWebUrl; otherwise it is shown as it was configured.
 */
#include "shell/F_About.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "platform/ProgramDir.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Returns the address to open, or an empty string when it should not become a link. An address
// without a scheme gets http in front; anything other than http or https, or without a host, is
// turned down, so a file address never reaches the desktop's opener from here.
QString AboutWebUrl(const QString &webAddr)
{
    QString text = webAddr.trimmed();
    if (text.isEmpty())
        return QString();
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return url.toString();
}

namespace {

// The banner with drops falling on it: each drop sends a ring out that widens and fades.
class RippleBanner : public QLabel
{
public:
    using QLabel::QLabel;

    // One frame on.
    void advance()
    {
        ++m_tick;
        // With the tick already raised to 1 on the first frame, a drop falls at once, then at
        // ticks 19, 37 and so on, numbered 0, 1, 2 by the division.
        if (m_tick % DropEvery == 1)
            m_drops.append({m_tick, dropPoint(int(m_tick / DropEvery))});
        // Drops are appended in order of birth, so the oldest is first and the loop can stop at
        // the first one still alive. At most three exist at a time.
        while (!m_drops.isEmpty() && m_tick - m_drops.first().born > RingLife)
            m_drops.removeFirst();
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The label paints its picture first, so that the rings lie on top of it.
        QLabel::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        for (const Drop &drop : std::as_const(m_drops)) {
            // Runs from 0 at birth to 1 in the last frame, where alpha reaches 0 and the ring has
            // faded out before its drop is removed.
            const qreal age = qreal(m_tick - drop.born) / RingLife;
            const int alpha = int(170 * (1 - age));
            const QPointF centre(drop.at.x() * width(), drop.at.y() * height());
            // Two rings: the crest in light, the trough behind it in shadow.
            for (int ring = 0; ring < 2; ++ring) {
                // The outer ring grows by 2 pixels a frame, from 4 to 94. The inner one is 9
                // smaller and would start at -5, so it is skipped until the third frame after
                // birth, when its radius is 1.
                const qreal radius = 4 + age * 90 - ring * 9;
                if (radius <= 0)
                    continue;
                painter.setPen(QPen(ring == 0 ? QColor(255, 255, 255, alpha) : QColor(0, 50, 110, alpha / 2), 2.2));
                // The smaller vertical radius flattens the circle, like a water surface seen at a
                // slant.
                painter.drawEllipse(centre, radius, radius * 0.45);
            }
        }
    }

private:
    // Both are counted in frames: at the timer's 40 ms a drop falls every 0.72 s and its ring
    // lasts 1.8 s.
    static constexpr int DropEvery = 18;
    static constexpr int RingLife = 45;
    struct Drop
    {
        qint64 born;
        QPointF at; // as parts of the width and height
    };
    // Spread over the banner, the same every time the box opens.
    static QPointF dropPoint(int n)
    {
        // 37 and 61 share no factor with 100, so each remainder passes through all hundred values
        // before the points repeat. The results stay within 0.15 to 0.85 of the width and 0.3 to
        // 0.7 of the height; drop 1 lands at 0.409 and 0.544.
        return {0.15 + 0.7 * ((n * 37) % 100) / 100.0, 0.3 + 0.4 * ((n * 61) % 100) / 100.0};
    }

    qint64 m_tick = 0;
    QList<Drop> m_drops;
};

} // namespace

TfrmF_About::TfrmF_About(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    auto *banner = new RippleBanner(this);
    imgBanner = banner;
    imgBanner->setObjectName(QStringLiteral("imgBanner"));
    tmrRipple = new QTimer(this);
    tmrRipple->setObjectName(QStringLiteral("tmrRipple"));
    tmrRipple->setInterval(40);
    // RippleBanner has no Q_OBJECT; the member-pointer form of connect accepts advance as an
    // ordinary method.
    connect(tmrRipple, &QTimer::timeout, banner, &RippleBanner::advance);
    imgBanner->setAlignment(Qt::AlignCenter);
    imgBanner->setFixedHeight(120);
    imgBanner->setScaledContents(true);
    const QPixmap picture(platform::ProgramFile(QStringLiteral("Banner.jpg")));
    // Without the picture the banner keeps its height and the rings are still drawn.
    if (!picture.isNull())
        imgBanner->setPixmap(picture);

    lblCorpName = new QLabel(AppInfo->GetString(QStringLiteral("CorpName")), this);
    lblProductName = new QLabel(AppInfo->GetString(QStringLiteral("ProductName")), this);
    lblLink = new QLabel(AppInfo->GetString(QStringLiteral("Link")), this);
    const QString webAddr = AppInfo->GetString(QStringLiteral("WebAddr"));
    lblWeb = new QLabel(this);
    const QString url = AboutWebUrl(webAddr);
    if (url.isEmpty()) {
        lblWeb->setText(webAddr);
    } else {
        // Both values go into one arg call, so a percent sequence inside the address is not
        // mistaken for a placeholder. Escaping keeps a quote in it from ending the href.
        lblWeb->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), webAddr.toHtmlEscaped()));
        lblWeb->setTextFormat(Qt::RichText);
        connect(
            lblWeb, &QLabel::linkActivated, this, [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
    }
    const struct
    {
        const char *name;
        QLabel *label;
    } named[]
        = {{"lblCorpName", lblCorpName}, {"lblProductName", lblProductName}, {"lblLink", lblLink}, {"lblWeb", lblWeb}};
    for (const auto &n : named)
        n.label->setObjectName(QLatin1String(n.name));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("公司名称："), this), 0, 0);
    grid->addWidget(lblCorpName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("产品名称："), this), 1, 0);
    grid->addWidget(lblProductName, 1, 1);
    grid->addWidget(lblLink, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("网    址："), this), 3, 0);
    grid->addWidget(lblWeb, 3, 1);
    grid->setColumnStretch(1, 1);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imgBanner);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(420, 300);

    SetDialogBorder(this);
    InitFormControls(this);
}

void TfrmF_About::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    tmrRipple->start();
}

void TfrmF_About::hideEvent(QHideEvent *event)
{
    // The tick and the drops are kept, so showing the same form again continues the animation
    // where it stopped.
    tmrRipple->stop();
    TfrmBaseFormStyle::hideEvent(event);
}
