#include "shell/F_About.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "platform/ProgramDir.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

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

TfrmF_About::TfrmF_About(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    imgBanner = new QLabel(this);
    imgBanner->setObjectName(QStringLiteral("imgBanner"));
    imgBanner->setAlignment(Qt::AlignCenter);
    imgBanner->setFixedHeight(120);
    imgBanner->setScaledContents(true);
    const QPixmap banner(platform::ProgramFile(QStringLiteral("Banner.jpg")));
    if (!banner.isNull())
        imgBanner->setPixmap(banner);

    lblCorpName = new QLabel(AppInfo->GetString(QStringLiteral("CorpName")), this);
    lblProductName = new QLabel(AppInfo->GetString(QStringLiteral("ProductName")), this);
    lblLink = new QLabel(AppInfo->GetString(QStringLiteral("Link")), this);
    const QString webAddr = AppInfo->GetString(QStringLiteral("WebAddr"));
    lblWeb = new QLabel(this);
    const QString url = AboutWebUrl(webAddr);
    if (url.isEmpty()) {
        lblWeb->setText(webAddr);
    } else {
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
