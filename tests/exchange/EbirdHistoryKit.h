/*
 * Builds test data for importers of the eBird personal download. checklists() returns six
 * Checklist values, each with its Sighting list. downloadLines flattens them into CSV text under
 * kHeader, one line per bird, repeating the checklist's fields on each line. quoted applies CSV
 * quoting to every field, and birdRows gives the number of data lines the same checklists produce.
 * Both take the checklist list as a parameter defaulting to checklists(), so a test can pass its
 * own.
 */
#pragma once

// A birder's eBird history as the personal download gives it (MyEBirdData.csv): Traveling and
// Stationary checklists, coordinates, effort, a checklist comment longer than the notes hold, birds
// with observation details, breeding codes and media numbers. The species are Mallard and European
// Robin, which the tests' reference lists know (the robin by its Latin name). Header only.

#include <QList>
#include <QString>
#include <QStringList>

namespace ebirdhistory {

// Bird-level columns, kept as text exactly as the file holds them, so a count can be "X".
struct Sighting {
    QString common, latin, count, breeding, details, media;
};

// checklists() fills these members by position, so their order must match the values there; birds
// holds the sightings that become this checklist's lines.
struct Checklist {
    QString id, state, county, locationId, location, latitude, longitude, date, time, protocol, duration, complete,
        distance, area, observers, comments;
    QList<Sighting> birds;
};

// 23 columns; the row built in downloadLines lists its values in this same order.
inline const QString kHeader = QStringLiteral(
    "Submission ID,Common Name,Scientific Name,Taxonomic Order,Count,State/Province,County,Location ID,Location,"
    "Latitude,Longitude,Date,Time,Protocol,Duration (Min),All Obs Reported,Distance Traveled (km),"
    "Area Covered (ha),Number of Observers,Breeding Code,Observation Details,Checklist Comments,ML Catalog Numbers");

// 312 characters, no quotes or line breaks: the Record Format carries it as it stands.
inline QString longComment()
{
    // Adds numbered stop sentences until the text reaches 300 characters, so it ends on a whole
    // sentence, and trimmed drops the last trailing space. The sentences contain commas, so quoted
    // wraps the field in quotes.
    QString text = QStringLiteral("Long walk along the dike. ");
    for (int i = 1; text.size() < 300; ++i)
        text +=
            QStringLiteral("Stop %1: scanned the pool for ducks and the hedges for passerines, wind light. ").arg(i);
    return text.trimmed();
}

inline QList<Checklist> checklists()
{
    // Four sightings reused across checklists: the first Mallard has a breeding code, details and
    // two media numbers, the robin has an "X" count with details, and the other two have a plain
    // count.
    const Sighting mallard{"Mallard",      "Anas platyrhynchos", "12", "C", "pair displaying near the reeds",
                           "ML5001 ML5002"};
    const Sighting robin{"European Robin", "Erithacus rubecula", "X", "", "singing from the hedge", ""};
    const Sighting robin2{"European Robin", "Erithacus rubecula", "2", "", "", ""};
    const Sighting mallard2{"Mallard", "Anas platyrhynchos", "3", "", "", ""};
    // The data covers location names with a comma, a single-digit hour ("8:05 AM"), one checklist
    // with All Obs Reported 0, empty distance on stationary counts, empty area throughout, and two
    // checklists on one date, the second at L100 again.
    return {
        {"S100000001",
         "US-DE",
         "Kent",
         "L100",
         "Bombay Hook NWR, Shearness Pool",
         "39.2612",
         "-75.4745",
         "2023-04-01",
         "07:15 AM",
         "eBird - Traveling Count",
         "90",
         "1",
         "3.2",
         "",
         "2",
         "Cool and clear.",
         {mallard, robin}},
        {"S100000002",
         "US-DE",
         "Kent",
         "L101",
         "Dover, Silver Lake",
         "39.1650",
         "-75.5296",
         "2023-04-02",
         "06:30 PM",
         "eBird - Stationary Count",
         "30",
         "1",
         "",
         "",
         "1",
         longComment(),
         {mallard2, robin}},
        {"S100000003",
         "US-DE",
         "Sussex",
         "L102",
         "Prime Hook NWR",
         "38.8246",
         "-75.2451",
         "2023-04-08",
         "8:05 AM",
         "eBird - Traveling Count",
         "120",
         "1",
         "5.5",
         "",
         "3",
         "",
         {robin2}},
        {"S100000004",
         "US-MD",
         "Worcester",
         "L103",
         "Assateague Island",
         "38.2298",
         "-75.1522",
         "2023-05-13",
         "10:00 AM",
         "eBird - Stationary Count",
         "45",
         "0",
         "",
         "",
         "1",
         "Fog until noon.",
         {mallard, robin2}},
        {"S100000005",
         "US-DE",
         "New Castle",
         "L104",
         "Middle Run Valley",
         "39.7084",
         "-75.7151",
         "2023-06-20",
         "05:45 AM",
         "eBird - Traveling Count",
         "60",
         "1",
         "2",
         "",
         "1",
         "Breeding season census.",
         {robin, mallard2}},
        {"S100000006",
         "US-DE",
         "Kent",
         "L100",
         "Bombay Hook NWR, Shearness Pool",
         "39.2612",
         "-75.4745",
         "2023-06-20",
         "07:30 PM",
         "eBird - Stationary Count",
         "20",
         "1",
         "",
         "",
         "2",
         "",
         {mallard}},
    };
}

// A field with a comma or a double quote is wrapped in double quotes with each inner quote
// doubled, so Dover, Silver Lake comes out as the same text between quotes; other fields pass
// unchanged.
inline QString quoted(const QString& field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')))
        return field;
    QString text = field;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The file's lines, header first: one row per bird.
inline QStringList downloadLines(const QList<Checklist>& lists = checklists())
{
    QStringList lines{kHeader};
    // Taxonomic Order is a running number over all bird rows, counting from 100 across checklists,
    // not a taxonomic value: the default data gives 100 to 109.
    int order = 100;
    for (const Checklist& c : lists) {
        for (const Sighting& b : c.birds) {
            // The checklist's values repeat on each of its birds' lines, interleaved with the
            // bird's own columns in kHeader order.
            const QStringList row{c.id,       b.common,   b.latin,     QString::number(order++),
                                  b.count,    c.state,    c.county,    c.locationId,
                                  c.location, c.latitude, c.longitude, c.date,
                                  c.time,     c.protocol, c.duration,  c.complete,
                                  c.distance, c.area,     c.observers, b.breeding,
                                  b.details,  c.comments, b.media};
            QStringList fields;
            for (const QString& f : row)
                fields << quoted(f);
            lines << fields.join(QLatin1Char(','));
        }
    }
    return lines;
}

// Counts the birds over all checklists, which equals the line count of downloadLines(lists) minus
// its header: 10 for the default data.
inline int birdRows(const QList<Checklist>& lists = checklists())
{
    int n = 0;
    for (const Checklist& c : lists)
        n += int(c.birds.size());
    return n;
}

} // namespace ebirdhistory
