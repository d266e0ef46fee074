/*
 * Supplies the help texts that What's This mode shows for the site window, the bird window and the
 * controls both share. A window's own table is searched first and the shared table second. In each
 * table a control's full name is tried before its control-array base name. This lets one entry
 * such as "Text1" cover every element of an array, while an element with an entry of its own, such
 * as "Text1(0)", keeps it. apply walks a window's named widgets and actions once and stores each
 * looked-up text on the object.
 */
#include "WhatsThis.h"

#include <QAction>
#include <QHash>
#include <QWidget>

#include <algorithm>

namespace whatsthis {

namespace {

// Texts shared by both record windows: the index panel and the Records frame.
const QHash<QString, QString>& sharedTexts()
{
    // Built once, on the first call, and kept for the life of the program. Only the names below
    // have an entry; any other name falls through to an empty text. The menu names here begin with
    // "m", and the index panel and the Records frame appear in both record windows, so both
    // windows share these entries.
    static const QHash<QString, QString> texts{
        {"frIndex", "Index: lists the records six at a time. Choose the field it shows, scroll, click a row to "
                    "make its record current, or type into the search box to find records."},
        {"cbIndex", "Field chooser: the field that the index rows show. In the site window the index is also "
                    "sorted by this field. Choosing a field again brings back the whole list after a search."},
        {"tIndex", "Index row: one record of the list. The current record is shown in inverted colours; click "
                   "a row to make its record current and show it in the field boxes."},
        {"scrIndex", "Index scroll bar: moves the six rows through the list. Scrolling does not change the "
                     "current record; the arrow keys scroll once the bar has the focus."},
        {"filIndex", "Search box: after a short pause in typing, the index lists the records whose chosen field "
                     "contains the text. * stands for any run of characters, ? for one character, # for one "
                     "digit and [a-z] for one character of a range. Choose the field again to list all records."},
        {"Frame1", "Records: the buttons that add, edit, delete and store records. While the window is unlocked "
                   "the frame can be dragged to another place."},
        {"Command1(0)", "Add: starts a new record. Type its fields, then press Update to store it or Cancel to "
                        "drop it."},
        {"Command1(1)", "Edit: changes the current record. Change its fields, then press Update to store them or "
                        "Cancel to keep the record as it was."},
        {"Command1(2)", "Delete: deletes the current record after you confirm it. While a record is added or "
                        "edited this button reads Cancel and drops the changes."},
        {"Command1(3)", "Update: stores the record being added or edited."},
        {"mFile", "File menu."},
        {"mFLists", "Pick Lists: edit the lists of values that the fields of this window offer."},
        {"mFConfig", "Configure: set the label, visibility, width and pick list of each field of this window, "
                     "and lock or unlock its layout."},
        {"mWindow", "Window: brings the other record window to the front."},
        {"mHelp", "Help menu."},
        {"mHHelp", "Help: the contents of the Avilog32 help."},
    };
    // Returned by reference: the static table outlives every caller, so no copy is made on each
    // lookup.
    return texts;
}

const QHash<QString, QString>& siteTexts()
{
    // Entries of the site window, consulted for every window name other than "Form4". "Text1(0)"
    // and "Text1(8)" have texts of their own, and every other element of the Text1 array falls
    // back to the general "Text1" entry.
    static const QHash<QString, QString> texts{
        {"Form1", "The site window: one site record for each outing, with its date and the fields you chose."},
        {"Label1", "Label of a field of the site record; set it with File, Configure."},
        {"Text1(0)", "Date of the outing, stored as mm/dd/yy (mm/dd/yyyy before 1930 and after 2029). Update "
                     "refuses a text that is not a date from 1800 to 2100."},
        {"Text1", "A field of the current site record. Its label, width and place are set with File, Configure "
                  "and by dragging the box while the window is unlocked."},
        {"Text1(8)", "Notes of the current site record: a longer text of up to 255 characters."},
        {"cb1", "Pick list of this field: choose one of its values or type another."},
        {"mFNew", "New: creates a new, empty data file and opens it."},
        {"mFOpen", "Open: opens a data file of site and bird records."},
        {"mFCopy", "Copy Wizard: makes a new data file with the settings and pick lists of another one."},
        {"mFMerge", "Import Wizard: copies the records of one data file into another."},
        {"mFImportRecords",
         "Import Records: adds the checklists of an eBird download, an eBird Record Format file or a "
         "CSV file to the open data file."},
        {"mFClose", "Close: closes the data file."},
        {"mFPack", "Pack: compacts and repairs a data file that is not open."},
        {"mFBirds", "Birds: the reference list of species from which bird names are picked."},
        {"mFLanguage", "Species Language: the language of the names in the reference list; with no data file open, "
                       "writes the list in another language of the species data supplied with Avilog32."},
        {"mFUpdateNames", "Update Species Names: gives the bird records of a log kept with an earlier reference list "
                          "the current names, for the names you accept; Cancel changes nothing."},
        {"mFExchange", "Exchange Fields: which slot holds the location, the time, the eBird checklist ID and so on "
                       "when records are exported to eBird or a spreadsheet, and defaults for what no slot holds."},
        {"mFEbird", "Export to eBird: writes site and bird records as files to upload to eBird, or as one CSV "
                    "file of every record for a spreadsheet."},
        {"mFRecent", "A data file opened lately: opens it again. A file that is no longer there is taken off "
                     "the list."},
        {"mFExit", "Exit: ends Avilog32; the places of both record windows are kept in the data file."},
        {"mReports", "Reports menu: run, write and build queries over the records."},
        {"mRQuer", "Run Query: runs a saved query and shows its result as a report."},
        {"mREdit", "Edit Query: writes or changes a saved query in SQL."},
        {"mRWizard", "Query Wizard: builds a query step by step."},
        {"mRLists", "Lists: the life list and the lists of a year, month, day or place, each species with its "
                    "first and last sighting, and charts of the species per year and the life list's growth."},
        {"mHelpWhat", "What's This: click a control afterwards to see what it does."},
        {"mHAbout", "About: the version of Avilog32 and the credits."},
    };
    // The same rule as sharedTexts: the table lives as long as the program.
    return texts;
}

const QHash<QString, QString>& birdTexts()
{
    // Entries of the bird window "Form4". "Label1", "Text1" and "mHWhat" differ in wording from
    // the site window's entries, so a bird control never reaches the site table.
    static const QHash<QString, QString> texts{
        {"Form4", "The bird window: the birds seen on the outing of the current site record."},
        {"Label1", "Label of a field of the bird record; set it with File, Configure."},
        {"Text1(0)", "English name of the bird. While a record is added or edited, the ... button picks it "
                     "from the reference list together with the Latin name."},
        {"Text1(1)", "Latin name of the bird. While a record is added or edited, the ... button picks it from "
                     "the reference list together with the English name."},
        {"Text1", "A field of the current bird record. Its label, width and place are set with File, Configure "
                  "and by dragging the box while the window is unlocked."},
        {"Text1(4)", "Number of birds seen; Update refuses a text that is not a number."},
        {"Text1(5)", "Notes of the current bird record: a longer text of up to 255 characters."},
        {"Combo1", "Pick list of this field: choose one of its values or type another."},
        {"cmd", "Picks the bird from the reference list of species: the choice fills both the English and the "
                "Latin name."},
        {"txtQuick", "Quick entry (Ctrl+K from anywhere in this window): type a bird's 4-letter code (amro for "
                     "American Robin) or the starts of words of its English or Latin name (rob am), with a count "
                     "first if you like (3 amro; x amro for present, not counted). Up and Down choose among the "
                     "candidates; Enter adds the highlighted one to the current outing at once, or adds the count "
                     "to its record when the outing has it already. Ctrl+Z in the empty line takes back the last "
                     "bird it added."},
        {"lstQuick", "The species that match what is typed in the quick-entry line: those already in this data "
                     "file first, the most recorded first, then the rest in the order of the reference list. Enter "
                     "in the line takes the highlighted one."},
        {"lblQuick", "What the quick-entry line last did, or why it added nothing."},
        {"mHWhat", "What's This: click a control afterwards to see what it does."},
    };
    // The same rule as sharedTexts: the table lives as long as the program.
    return texts;
}

// The name of a control array's element without its index ("Text1" of "Text1(3)"); any other
// name as it is. Every control of both windows is asked for at every start: no regular expression.
QString elementBase(const QString& name)
{
    // Only the first "(" counts. A name such as "a(1)(2)" then has "1)(2" as its index, which is
    // not all digits, so the whole name is returned unchanged.
    const qsizetype open = name.indexOf(u'(');
    // A name is returned as it is in three cases: it has no "(", it starts with "(", or it has
    // nothing between the brackets, as in "Text1()" with open 5 and size 7. A name that does not
    // end in ")" is also returned as it is.
    if (open <= 0 || open + 2 >= name.size() || !name.endsWith(u')'))
        return name;
    // For "Text1(3)", open is 5 and size is 8, so the slice starts at 6 and takes 8 - 5 - 2 = 1
    // character, which is "3".
    const QStringView index = QStringView(name).sliced(open + 1, name.size() - open - 2);
    const QStringView base = QStringView(name).first(open);
    // A word character is a letter, a digit, a combining mark or an underscore, so "my-box(2)"
    // keeps its whole name.
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; };
    if (!std::all_of(index.begin(), index.end(), [](QChar c) { return c.isDigit(); })
        || !std::all_of(base.begin(), base.end(), isWordChar))
        return name;
    return base.toString();
}

QString lookUp(const QHash<QString, QString>& texts, const QString& name, const QString& base)
{
    // An exact entry wins over the array's general entry: "Text1(4)" in the bird window finds its
    // own count text, not the "Text1" text.
    if (const auto it = texts.constFind(name); it != texts.constEnd())
        return *it;
    if (const auto it = texts.constFind(base); it != texts.constEnd())
        return *it;
    return {};
}

} // namespace

QString text(const QString& window, const QString& name)
{
    const QString base = elementBase(name);
    // Only "Form4" selects the bird table; every other window name, including an empty one, reads
    // the site table.
    const auto& own = window == QLatin1String("Form4") ? birdTexts() : siteTexts();
    QString found = lookUp(own, name, base);
    // The shared table is reached only when the window's own table has neither the full name nor
    // its base. An entry present with an empty text would also fall through to the shared table.
    if (found.isEmpty())
        found = lookUp(sharedTexts(), name, base);
    return found;
}

void apply(QWidget* window)
{
    // The window itself is looked up under its own object name, so "Form1" and "Form4" get their
    // whole-window texts.
    const QString windowName = window->objectName();
    window->setWhatsThis(text(windowName, windowName));
    // findChildren searches recursively, so controls inside frames and tab pages are reached as
    // well.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Unnamed children keep whatever text they already had. A named child with no entry gets
        // an empty text, which clears any earlier one.
        if (!child->objectName().isEmpty())
            child->setWhatsThis(text(windowName, child->objectName()));
    }
    // Menu items are QActions rather than widgets, so they need a second pass to receive their
    // texts.
    for (QAction* action : window->findChildren<QAction*>()) {
        if (!action->objectName().isEmpty())
            action->setWhatsThis(text(windowName, action->objectName()));
    }
}

} // namespace whatsthis
