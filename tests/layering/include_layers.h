#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace zaz {

// Which top-level folders the code of each folder may include, as the README's layout
// table writes it down: a column "may include" holding folders (`base/`, `pixel/`),
// "anything", or "—" for none.
struct IncludeRule {
    bool anything = false;
    QSet<QString> folders;
};

using LayerRules = QHash<QString, IncludeRule>;

struct LayoutTable {
    LayerRules rules;
    QStringList errors; // rows that could not be read, or a table missing altogether
};

LayoutTable parseLayoutTable(const QString &markdown);

// The folders that can reach themselves again through "may include" lists: a cycle in
// what the table allows.
QStringList foldersInCycles(const LayerRules &rules);

struct IncludeViolation {
    QString file; // relative to the source root
    int line = 0;
    QString included;
    QString folder;         // the including file's folder
    QString includedFolder; // the folder the include resolves to

    QString describe() const;
};

// Every include under the table's folders below `sourceRoot` that reaches a folder its
// own folder may not include, and every top-level folder of the build (it has a
// CMakeLists.txt) missing from the table. A quoted include is looked up beside the
// including file first, then from the source root; an include outside the table's
// folders (Qt, the system, generated files) is not checked.
QList<IncludeViolation> findIncludeViolations(const QString &sourceRoot, const LayerRules &rules);

} // namespace zaz
