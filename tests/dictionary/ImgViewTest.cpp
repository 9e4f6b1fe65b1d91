/*
 * Checks the picture viewer from its arithmetic up to its use. Zoom steps and picture placement
 * are static functions of PictureView and are tested with tables of numbers. The viewer form holds
 * two picture views that take the same commands, and PicPath decides which of them is visible when
 * the form is shown. The last test opens the viewer by a double click in an edit form, which needs
 * a handler registered beforehand because the viewer runs modally.
 */
#include "dictionary/F_ImgView.h"

#include "controls/ImageBox.h"
#include "foundation/AppVar.h"
#include "tests/dictionary/BaseEditTestBase.h"
#include "tests/support/ModalDriver.h"

#include <QBuffer>
#include <QTest>
#include <QToolButton>

using controls::PictureView;
using platform::FieldType;
using platform::Value;

namespace {

// Makes a one-coloured picture of the given size as PNG bytes, the form in which the blob field
// stores it. The tests look only at the size.
QByteArray photoPng(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes. It need not be opened here, as Qt's image writer
    // opens a closed device itself.
    QBuffer buffer(&bytes);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(PictureViewTest, ZoomStepsAreWholePercents)
{
    struct Case
    {
        const char *why;
        int from;
        bool in;
        int expected;
    };
    // A step multiplies or divides by 1.1 and goes up to the next whole number: 100 / 1.1 = 90.9
    // gives 91, and 1 / 1.1 = 0.9 gives 1. Multiplying 100 by 1.1 in floating point lands just
    // above 110, and plain rounding up would make that 111.
    const Case cases[] = {
        {"100 in: 110, not 111 from 110.00000000000001", 100, true, 110},
        {"110 in: 121", 110, true, 121},
        {"100 out: the next whole number above 90.9", 100, false, 91},
        {"110 out lands exactly on 100", 110, false, 100},
        {"the smallest zoom stays above 0", 1, false, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.in ? PictureView::ZoomInStep(c.from) : PictureView::ZoomOutStep(c.from), c.expected) << c.why;
}

TEST(PictureViewTest, FitModesPlaceThePicture)
{
    const QSize picture(400, 200);
    const QSize area(200, 200);
    struct Case
    {
        const char *why;
        PictureView::FitMode mode;
        QSize pic;
        int zoom;
        QRect expected;
    };
    // The area is 200 by 200. At its own size the wide picture starts at (200 - 400) / 2 = -100,
    // so both sides are cut equally. Zooming 50 by 100 to 110 percent gives 55 by 110, with its
    // left edge at 72.5, cut to 72, and its top at 45.
    const Case cases[] = {
        {"normal: own size, centred", PictureView::FitMode::Normal, picture, 100, QRect(-100, 0, 400, 200)},
        {"stretch: the whole control", PictureView::FitMode::Stretch, picture, 100, QRect(0, 0, 200, 200)},
        {"proportional: as large as fits", PictureView::FitMode::Proportional, QSize(50, 100), 100,
            QRect(50, 0, 100, 200)},
        {"fit: a larger picture shrinks", PictureView::FitMode::Fit, picture, 100, QRect(0, 50, 200, 100)},
        {"fit: a smaller one keeps its size", PictureView::FitMode::Fit, QSize(50, 100), 100, QRect(75, 50, 50, 100)},
        {"zoom scales the fitted size", PictureView::FitMode::Fit, QSize(50, 100), 110, QRect(72, 45, 55, 110)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PictureView::PictureRect(c.pic, area, c.mode, c.zoom), c.expected) << c.why;
}

TEST(ImgViewTest, CommandsActOnBothPicturesAndPicPathPicksTheShownOne)
{
    InitGlobalObjects();
    TfrmF_ImgView viewer;
    // Two steps from 100 go over 110 to 121, and both views follow although the form has not been
    // shown yet.
    viewer.btnB->click();
    viewer.btnB->click();
    EXPECT_EQ(viewer.imgPIC->zoomPercent(), 121);
    EXPECT_EQ(viewer.imgPic_NoDB->zoomPercent(), 121);
    int key = Qt::Key_Minus;
    viewer.FormKeyDown(&viewer, key, Qt::KeypadModifier);
    EXPECT_EQ(viewer.imgPIC->zoomPercent(), 110) << "numeric keypad minus";
    viewer.btnSF->click();
    EXPECT_EQ(viewer.imgPic_NoDB->fitMode(), PictureView::FitMode::Stretch);

    viewer.show();
    EXPECT_TRUE(viewer.imgPIC->isVisible());
    EXPECT_FALSE(viewer.imgPic_NoDB->isVisible());
    viewer.hide();
    // Set while the form is hidden, since the choice between the two views is made on showing. The
    // test creates no such file: a path that is not empty is enough to switch.
    viewer.PicPath = "/tmp/a.png";
    viewer.show();
    EXPECT_FALSE(viewer.imgPIC->isVisible());
    EXPECT_TRUE(viewer.imgPic_NoDB->isVisible());
    EXPECT_EQ(viewer.windowTitle(), "图片预览");
}

class ImgViewFromEditTest : public BaseEditTestBase
{
};

// A double click on a picture of the edit form shows that row's picture; a row without
// one shows an empty viewer.
TEST_F(ImgViewFromEditTest, DoubleClickOnAPictureOpensTheViewer)
{
    const QList<platform::FieldDef> fields
        = {{"ID", FieldType::WideString, 36}, {"NAME", FieldType::WideString, 50}, {"PIC", FieldType::Blob, 0},
            {"CREATEDATE", FieldType::TimeStamp, 0}, {"CREATEUSER", FieldType::WideString, 20}};
    // Two rows that differ in the picture: C1 has one of 40 by 30, C2 has null.
    module("T_L_CLIENT", {{"ID", "编号", "STR(36)"}, {"NAME", "姓名", "STR(50)"}, {"PIC", "照片", "IMG"}},
        {{"NAME", "姓名", "DBEDIT", 1, 1}, {"PIC", "照片", "DBIMAGE", 2, 1}}, fields,
        {{"C1", "有照片", photoPng(QSize(40, 30)), Value::null(), ""},
            {"C2", "无照片", Value::null(), Value::null(), ""}});
    for (const char *id : {"C1", "C2"}) {
        TfrmBaseEdit *form = open("T_L_CLIENT", id);
        form->show();
        auto *image = form->findChild<controls::ImageBox *>("edtPIC");
        ASSERT_TRUE(image);
        // Stays empty unless a viewer came up, which tells a viewer that never opened from one
        // that opened without a picture and reports 0 by 0.
        std::optional<QSize> shown;
        // Registered before the double click, because the click does not return until the modal
        // dialog is closed. The handler closes whatever dialog appears, so a wrong one fails the
        // test and does not block it.
        RunOnNextModal([&](QWidget *dialog) {
            auto *viewer = qobject_cast<TfrmF_ImgView *>(dialog);
            if (viewer)
                shown = viewer->imgPIC->image().size();
            dialog->close();
        });
        // Sent to the viewport, the inner widget that receives the mouse events of a scrolling
        // control.
        QTest::mouseDClick(image->viewport(), Qt::LeftButton);
        ASSERT_TRUE(shown) << id << ": the viewer opened";
        EXPECT_EQ(*shown, QString(id) == "C1" ? QSize(40, 30) : QSize(0, 0)) << id;
        form->close();
    }
}
