#pragma once
// A list whose columns never cut their title or a cell. Each column keeps
// the width it was given and grows to what its title or its widest cell
// needs whenever rows are added or texts change (it never shrinks, so a
// column does not jump while the list fills). A list wider than its window
// scrolls sideways instead of cutting a date or an amount.
#include <vector>

class QTreeWidget;

// The columns named in `textosRecortados` (a name, a description beside
// figures) keep the width they were given instead: a longer text is cut with
// an ellipsis (its cell's tip holds it whole), so the figures after it stay
// in view.
void MantemColunasInteiras(QTreeWidget* lista, std::vector<int> textosRecortados = {});

// A list that shows every column whole without scrolling sideways: it is
// never narrower than its columns, its frame and its vertical scroll bar
// (kept so as the columns grow). For a list of few columns beside others.
void MostraTodasAsColunas(QTreeWidget* lista);
