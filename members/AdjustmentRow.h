#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace controls {
class NumberEdit;
}

// The figures of a balance adjustment: the current figure, the change and the result,
// result = current + change. Money is counted in fen, points and uses as whole numbers,
// so the three figures shown are the three figures sent.
class AdjustmentFigures
{
public:
    enum Unit { Money, Whole };
    explicit AdjustmentFigures(Unit unit)
        : m_unit(unit)
    { }

    Unit unit() const { return m_unit; }
    qint64 current() const { return m_current; }
    qint64 change() const { return m_change; }
    qint64 result() const { return m_result; }

    // A new current figure keeps the change typed and moves the result with it.
    void setCurrent(qint64 current);
    // A current figure read anew keeps the result the operator set: change := result - current.
    void setCurrentKeepingResult(qint64 current);
    // The change typed: result := current + change. False when it already was the change.
    bool setChange(qint64 change);
    // The result typed: change := result - current. False when it already was the result.
    bool setResult(qint64 result);

    // A figure as the procedures take it: the shortest plain decimal ("." as point).
    QString text(qint64 figure) const;
    // A box's text as a figure of this unit; blank or unreadable text is 0.
    qint64 parse(const QString &text) const;
    // A figure as the number a box shows.
    double boxValue(qint64 figure) const;

private:
    Unit m_unit;
    qint64 m_current = 0;
    qint64 m_change = 0;
    qint64 m_result = 0;
};

// The three boxes of an adjustment row, kept on the figures: typing the change shows the
// result and typing the result shows the change; a box set to the value it already holds
// raises nothing further.
class AdjustmentRow : public QObject
{
public:
    AdjustmentRow(AdjustmentFigures::Unit unit, controls::NumberEdit *now, controls::NumberEdit *change,
        controls::NumberEdit *last, QObject *parent);

    const AdjustmentFigures &figures() const { return m_figures; }
    // A current figure read: the change stays and the result follows; after an unread figure a
    // result the operator typed stays instead, as it was measured from no figure of his.
    void setCurrent(qint64 current);
    // A current figure read anew keeps the result; after an unread figure a change the operator
    // typed stays instead, as it was measured from no figure of his.
    void setCurrentKeepingResult(qint64 current);
    // The current figure could not be read: it shows blank, and so does the figure computed
    // from it, until a current figure is set; what the operator types stays his.
    void setUnread();
    // Takes what is typed into the change and result boxes (a money figure beyond the
    // bound is refused there); false when refused.
    bool takeTyped();

private:
    void edited(controls::NumberEdit *box);
    void show();

    AdjustmentFigures m_figures;
    controls::NumberEdit *m_now;
    controls::NumberEdit *m_change;
    controls::NumberEdit *m_last;
    bool m_syncing = false;
    bool m_unread = false;
    controls::NumberEdit *m_typed; // the box the operator typed in last
};
