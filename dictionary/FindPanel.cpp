/*
 * Turns a module's find rows into captioned editors and lays them out in wrapping lines beside a
 * find button. BuildFindPanel works in two passes: it creates the controls of the rows it accepts
 * and collects their sizes, then hands the sizes to FlowFindPanel and moves the controls to the
 * positions that come back. The two lists grow together, so one index finds a row in both.
 * ShowFindPanel wraps the build for forms: it fixes the panel's height, restores the parent's size
 * and shows the new children.
 */
#include "dictionary/FindPanel.h"

#include "controls/ButtonEdit.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/DateEdit.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int Gap = 10;
constexpr int LineHeight = 25;
constexpr int FirstTop = 15;

QLabel *makeLabel(QGroupBox *panel, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, panel);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->adjustSize();
    return label;
}

// Returns the widget in its own type, so a caller can go on with setters such as setModule. The
// width comes from the find row, the height from the widget's size hint.
template <typename T> T *named(T *widget, const QString &name, int width)
{
    widget->setObjectName(name);
    widget->resize(width, widget->sizeHint().height());
    return widget;
}

} // namespace

FindFlow FlowFindPanel(const QList<FindFlowRow> &rows, int panelWidth, const QSize &button)
{
    FindFlow flow;
    // x is the right edge of the last row placed on the current line; widest is the largest such
    // edge over all lines.
    int line = 0, x = 0, widest = 0;
    for (const FindFlowRow &row : rows) {
        int w = 0;
        for (const QSize &s : row.controls)
            w += s.width();
        // The button's width counts here because the button goes to the right of the widest line.
        // In a panel of 500 with a button of 80 and x at 210, an editor row of 200 needs 80 + 210
        // + 10 + 200 + 10 = 510 and wraps; a check box of 200 needs one gap less, exactly 500, and
        // stays.
        const bool wrap = row.checkBox ? button.width() + w + x + Gap > panelWidth
                                       : button.width() + x + Gap + w + Gap > panelWidth;
        int left;
        if (wrap) {
            ++line;
            left = Gap;
            x = w + Gap;
        } else {
            left = x + Gap;
            x = x + Gap + w;
        }
        QList<QPoint> placed;
        const int top = line * LineHeight + FirstTop;
        for (int i = 0; i < row.controls.size(); ++i) {
            // A label 12 high at top 15 puts an editor 20 high at 15 - (20 - 12) / 2 = 11.
            int controlTop = top;
            // Editors (odd places) are centred on the label before them.
            if (i % 2 == 1)
                controlTop = placed[i - 1].y() - (row.controls[i].height() - row.controls[i - 1].height()) / 2;
            // The "至：" label of a range takes the start editor's top.
            if (i == 2)
                controlTop = placed[1].y();
            placed.append({left, controlTop});
            left += row.controls[i].width();
        }
        flow.positions.append(placed);
        widest = std::max(widest, x);
    }
    // The button stays at the first line however many lines there are; one 24 high gets top 15 -
    // (24 - 12) / 2 = 9.
    flow.button = {widest + Gap, FirstTop - (button.height() - 12) / 2};
    flow.lines = line + 1;
    // One line gives 30 + 25 - 10 = 45, two lines give 70.
    flow.height = FirstTop * 2 + (line + 1) * LineHeight - Gap;
    return flow;
}

// Controls from an earlier call are not removed, so a second build of the same panel adds a second
// set beside the first.
void BuildFindPanel(const QString &ModName, QGroupBox *Panel, bool QuickFind)
{
    if (!Panel)
        return;
    DBPkg *rows = GetListFindPkg(ModName);
    // Without a package the panel shrinks to 15 and keeps its visibility; with a closed or empty
    // data set its visibility is decided as well.
    if (!rows) {
        Panel->resize(Panel->width(), 15);
        return;
    }
    const bool detail = Panel->property("Tag").toInt() != 0;
    const QString d = detail ? QStringLiteral("D") : QString();
    QWidget *button = Panel->findChild<QWidget *>(detail ? QStringLiteral("btnFindD") : QStringLiteral("btnFind"));
    const QSize buttonSize = button ? button->size() : QSize();
    // True when the panel holds a widget besides its find button. It looks at the children when
    // called, so the call at the end also counts the controls just made.
    auto moreThanButton = [Panel, button] {
        for (QObject *child : Panel->children()) {
            if (child->isWidgetType() && child != button)
                return true;
        }
        return false;
    };
    platform::MemDataSet *ds = rows->qry;
    if (!ds->isActive() || ds->recordCount() == 0) {
        Panel->resize(Panel->width(), 15);
        Panel->setVisible(moreThanButton());
        return;
    }
    // The widths must be set before the flow, which wraps at Panel->width().
    if (!QuickFind && Panel->parentWidget() && AppInfo) {
        const int pgcWidth = AppInfo->GetInteger(BagKey::PgcWidth);
        Panel->parentWidget()->resize(pgcWidth, Panel->parentWidget()->height());
        // A panel on a page not shown yet keeps its first size (100 px) until the page shows:
        // it flows on the page control's width all the same.
        if (pgcWidth > 0)
            Panel->resize(pgcWidth, Panel->height());
    }

    QList<FindFlowRow> flowRows;
    QList<QList<QWidget *>> created;
    auto value = [ds](int row, const char *field) { return ds->valueAt(row, ds->findField(QLatin1String(field))); };
    for (int row = 0; row < ds->recordCount(); ++row) {
        if (QuickFind && value(row, "SHOWINFASTFIND").toInt() == 0)
            continue;
        const QString col = value(row, "COL").toString();
        const QString lbl = value(row, "LBL").toString();
        const QString kind = value(row, "CONTROL").toString().trimmed().toUpper();
        // The meaning of CONDITION depends on the kind: the module of an FKEDIT, the items of a
        // COMBOBOX ("A;B;C" gives three, the first selected), or "TIME" for a DATEEDIT with a time
        // part. PROPERTY gives a combo box its fixed list when it contains "FIX", and any text in
        // it makes a DATEEDIT a single date instead of a range.
        const QString condition = value(row, "CONDITION").toString();
        const QString property = value(row, "PROPERTY").toString().toUpper();
        const int width = int(value(row, "WIDTH").toInt());
        QList<QWidget *> controls;
        bool checkBox = false;
        if (kind == QLatin1String("EDIT") || kind == QLatin1String("FKEDIT") || kind == QLatin1String("COMBOBOX")) {
            controls.append(makeLabel(Panel, QStringLiteral("lbl") + col + d, lbl + QStringLiteral("：")));
            const QString name = QStringLiteral("edt") + col + d;
            if (kind == QLatin1String("EDIT")) {
                controls.append(named(new QLineEdit(Panel), name, width));
            } else if (kind == QLatin1String("FKEDIT")) {
                auto *edit = named(new controls::ButtonEdit(Panel), name, width);
                edit->setModule(condition);
                edit->setReadOnly(true);
                controls.append(edit);
            } else {
                auto *combo = named(new controls::ComboBox(Panel), name, width);
                if (!condition.isEmpty()) {
                    combo->addItems(condition.split(QLatin1Char(';')));
                    combo->setCurrentIndex(0);
                }
                combo->setFixedList(property.contains(QLatin1String("FIX")));
                controls.append(combo);
            }
        } else if (kind == QLatin1String("DATEEDIT")) {
            const bool withTime = condition.trimmed().toUpper() == QLatin1String("TIME");
            auto dateEdit = [&](const QString &name, bool today) {
                auto *edit = named(new controls::DateEdit(Panel, withTime), name, width);
                edit->setProperty("Tag", withTime ? 1 : 0);
                if (today)
                    edit->setToday();
                else
                    edit->clearValue();
                return edit;
            };
            if (!property.trimmed().isEmpty()) {
                controls.append(makeLabel(Panel, QStringLiteral("lbl") + col + d, lbl + QStringLiteral("：")));
                controls.append(dateEdit(QStringLiteral("edt") + col + d, true));
            } else {
                // A range starts today and has an empty end. For COL "X" on a detail panel its
                // editors are named "edtX_BD" and "edtX_ED".
                controls.append(makeLabel(
                    Panel, QStringLiteral("lbl") + col + QStringLiteral("_B") + d, lbl + QStringLiteral("从：")));
                controls.append(dateEdit(QStringLiteral("edt") + col + QStringLiteral("_B") + d, true));
                controls.append(
                    makeLabel(Panel, QStringLiteral("lbl") + col + QStringLiteral("_E") + d, QStringLiteral("至：")));
                controls.append(dateEdit(QStringLiteral("edt") + col + QStringLiteral("_E") + d, false));
            }
        } else if (kind == QLatin1String("CHECKBOX")) {
            auto *check = new controls::CheckBox(Panel);
            check->setObjectName(QStringLiteral("chk") + col + d);
            check->setText(lbl);
            check->setLayoutDirection(Qt::RightToLeft);
            // Sized after the caption is set, because the width comes from the size hint.
            check->resize(check->sizeHint().width(), 17);
            controls.append(check);
            checkBox = true;
        } else {
            // A row of another kind enters neither list, which keeps their indexes in step.
            continue;
        }
        FindFlowRow flowRow;
        flowRow.checkBox = checkBox;
        for (QWidget *w : controls)
            flowRow.controls.append(w->size());
        flowRows.append(flowRow);
        created.append(controls);
    }
    const FindFlow flow = FlowFindPanel(flowRows, Panel->width(), buttonSize);
    for (int r = 0; r < created.size(); ++r) {
        for (int c = 0; c < created[r].size(); ++c)
            created[r][c]->move(flow.positions[r][c]);
    }
    if (button)
        button->move(flow.button);
    Panel->setVisible(moreThanButton());
    Panel->resize(Panel->width(), flow.height);
}

void ShowFindPanel(const QString &ModName, QGroupBox *Panel)
{
    if (!Panel)
        return;
    QWidget *parent = Panel->parentWidget();
    // Taken before the build, which may resize the parent to PgcWidth; the panel has flowed on
    // that width by the time the old size returns.
    const QSize parentSize = parent ? parent->size() : QSize();
    BuildFindPanel(ModName, Panel, false);
    Panel->setFixedHeight(Panel->height());
    if (parent)
        parent->resize(parentSize);
    // The editors arrive after the panel is shown: they show once made.
    for (QWidget *child : Panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A child that was shown or hidden explicitly is left as it is, so one hidden on purpose
        // does not reappear.
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    }
}
