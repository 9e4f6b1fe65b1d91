#pragma once

#include <QString>

namespace controls {
class DataTreeList;
}

// The name of the check column of check-box trees (an integer, 1 selected, 0 not).
inline constexpr char TreeSelField[] = "Sel";

// ids := the focused node's ID and the IDs of all its descendants, in tree order, each
// quoted for SQL ('A','A1','A11'), ready to follow " in(". The focus (and the data set's
// current row) is left on the first node after the subtree, or on the last node. On any
// failure (no focused node, a row that cannot be made current) ids is empty and the
// reason goes to ErrorLog.txt.
void GetTreeChildIDs(controls::DataTreeList *tree, QString &ids);

// Copies the Sel value of the focused row to all its descendants, with the painting of
// the tree's window suspended meanwhile; the focused row is current again afterwards.
// False, with the reason in ErrorLog.txt, when a row could not be reached or saved.
bool CascadeTreeSel(controls::DataTreeList *tree);
