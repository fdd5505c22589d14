/*
 * Reads the README's markdown layout table into include rules per top-level folder, finds folders
 * that can reach themselves through those rules, and scans source files for includes the rules
 * forbid. parseLayoutTable walks the markdown line by line, using cellsOf, folderIn and ruleIn to
 * turn each row into a folder and an IncludeRule. The resulting LayerRules feed both
 * foldersInCycles and findIncludeViolations. findIncludeViolations resolves each include to a
 * top-level folder through topFolderOf and compares that folder with the including folder's rule.
 */
#include "include_layers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <optional>

namespace zaz {

namespace {

const QString mayIncludeHeading = QStringLiteral("may include");

// Only one empty cell is dropped at each end, so "| `upper/` | x | |" gives three cells whose last
// is empty, which ruleIn then rejects.
QStringList cellsOf(const QString &row)
{
    QStringList cells = row.trimmed().split(u'|');
    // A row starts and ends with a bar: drop the empty ends.
    if (!cells.isEmpty() && cells.first().trimmed().isEmpty())
        cells.removeFirst();
    if (!cells.isEmpty() && cells.last().trimmed().isEmpty())
        cells.removeLast();
    for (QString &cell : cells)
        cell = cell.trimmed();
    return cells;
}

// "`base/`" as a folder name, "base".
QString folderIn(const QString &cell)
{
    static const QRegularExpression folder(QStringLiteral("^`([A-Za-z0-9_.-]+)/`$"));
    const auto match = folder.match(cell);
    return match.hasMatch() ? match.captured(1) : QString();
}

// "anything" and the dash must match the whole cell; any other cell must be a comma-separated list
// whose every item is a backticked folder. So "`base/`, `pixel/`" gives {base, pixel}, while an
// empty cell or a bare lower makes the whole row unreadable.
std::optional<IncludeRule> ruleIn(const QString &cell)
{
    if (cell == u"anything")
        return IncludeRule{true, {}};
    if (cell == u"—")
        return IncludeRule{};
    IncludeRule rule;
    static const QRegularExpression separator(QStringLiteral("\\s*,\\s*"));
    for (const QString &item : cell.split(separator)) {
        const QString folder = folderIn(item);
        if (folder.isEmpty())
            return std::nullopt;
        rule.folders.insert(folder);
    }
    return rule;
}

bool isSourceFile(const QString &name)
{
    static const QStringList suffixes{
        QStringLiteral("h"), QStringLiteral("hpp"), QStringLiteral("cpp"), QStringLiteral("cc"), QStringLiteral("mm")};
    return suffixes.contains(QFileInfo(name).suffix());
}

// The top-level folder of `path` (relative to the root), or nothing when it lies outside.
QString topFolderOf(const QString &relativePath)
{
    // Climbing above the root gives an empty folder, which findIncludeViolations reports as
    // outside the source tree unless the rule is anything; otherwise the first segment comes back,
    // so a bare QString or a.moc is returned whole and simply matches no rule.
    if (relativePath.startsWith(QStringLiteral("../")) || relativePath == u"..")
        return {};
    return relativePath.section(u'/', 0, 0);
}

} // namespace

QString IncludeViolation::describe() const
{
    if (included.isEmpty())
        return QStringLiteral("%1: %2/ has no row in the layout table").arg(file, folder);
    return QStringLiteral("%1:%2: %3/ includes \"%4\" from %5/")
        .arg(file)
        .arg(line)
        .arg(folder, included, includedFolder);
}

LayoutTable parseLayoutTable(const QString &markdown)
{
    LayoutTable table;
    // Index of the "may include" cell in the current heading, or -1 while none is known; a heading
    // lacking that column keeps it -1, so every later row is tried as a heading again and gives no
    // rules.
    int column = -1;
    for (const QString &row : markdown.split(u'\n')) {
        if (!row.trimmed().startsWith(u'|')) {
            // The first non-table line after a table that yielded rules stops the scan, so later
            // tables are ignored; a table that yielded none lets the search go on.
            if (column >= 0 && !table.rules.isEmpty())
                break; // the table has ended
            column = -1;
            continue;
        }
        const QStringList cells = cellsOf(row);
        if (column < 0) {
            column = int(cells.indexOf(mayIncludeHeading));
            continue;
        }
        const QString folder = cells.isEmpty() ? QString() : folderIn(cells.first());
        if (folder.isEmpty())
            continue; // the line under the heading
        const std::optional<IncludeRule> rule =
            column < cells.size() ? ruleIn(cells.at(column)) : std::optional<IncludeRule>();
        if (!rule)
            table.errors << QStringLiteral("row %1: \"%2\" is not a list of folders, \"anything\" or \"—\"")
                                .arg(folder, column < cells.size() ? cells.at(column) : QString());
        else
            table.rules.insert(folder, *rule);
    }
    if (table.rules.isEmpty())
        table.errors << QStringLiteral("no table with a \"%1\" column").arg(mayIncludeHeading);
    return table;
}

QStringList foldersInCycles(const LayerRules &rules)
{
    // A folder is in a cycle when it can reach itself; "anything" folders are the top of
    // the order and take part in none.
    QStringList inCycles;
    // A fresh search runs for each folder, starting from its allowed folders. Example a→b→c→a:
    // from a, pending yields b, then c, then a, which equals the key, so a is added; d→a reaches
    // that loop but never d, so d is not added. Folders without a row are dead ends, and anything
    // folders are not expanded.
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        QSet<QString> seen;
        QStringList pending(it->folders.cbegin(), it->folders.cend());
        while (!pending.isEmpty()) {
            const QString folder = pending.takeLast();
            if (folder == it.key()) {
                inCycles << it.key();
                break;
            }
            if (seen.contains(folder))
                continue;
            seen.insert(folder);
            const IncludeRule next = rules.value(folder);
            if (!next.anything)
                pending += QStringList(next.folders.cbegin(), next.folders.cend());
        }
    }
    inCycles.sort();
    return inCycles;
}

QList<IncludeViolation> findIncludeViolations(const QString &sourceRoot, const LayerRules &rules)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    const QDir root(sourceRoot);
    QList<IncludeViolation> violations;

    for (const QString &top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!rules.contains(top) && QFileInfo::exists(root.filePath(top + QStringLiteral("/CMakeLists.txt"))))
            violations.append({top + QStringLiteral("/CMakeLists.txt"), 0, {}, top, {}});
    }

    for (auto rule = rules.cbegin(); rule != rules.cend(); ++rule) {
        const QString &folder = rule.key();
        QDirIterator files(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!isSourceFile(path))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QString relativeFile = root.relativeFilePath(path);
            const QDir here = QFileInfo(path).dir();
            QTextStream in(&file);
            for (int number = 1; !in.atEnd(); ++number) {
                const auto match = include.match(in.readLine());
                if (!match.hasMatch())
                    continue;
                const QString included = match.captured(2);
                QString target;
                // Resolution order: a quoted include that exists beside the file resolves from
                // there; else a first segment naming a ruled folder is taken from the root, even
                // if the file is missing; else a ../ path resolves beside the file. Example:
                // "../upper/up.h" in lower/a.cpp cleans to upper/up.h, target upper.
                if (match.captured(1) == u"\"" && QFileInfo::exists(here.filePath(included)))
                    target = topFolderOf(root.relativeFilePath(QDir::cleanPath(here.filePath(included))));
                else if (rules.contains(topFolderOf(included)))
                    target = topFolderOf(included);
                else if (included.startsWith(QStringLiteral("../")))
                    target = topFolderOf(root.relativeFilePath(QDir::cleanPath(here.filePath(included))));
                else
                    continue; // Qt, the system, or a file generated in the build folder
                if (target == folder || rule->anything || rule->folders.contains(target))
                    continue;
                violations.append({relativeFile, number, included, folder,
                    target.isEmpty() ? QStringLiteral("(outside the source tree)") : target});
            }
        }
    }
    return violations;
}

} // namespace zaz
