#pragma once
// The site rating reports: the body of one site's rating and of the
// comparison of two or three sites, filled into the "HTML_SVI" template, and
// the pictures the reports show. Every text that came from a page, a server
// or the user is HTML-escaped here.
#include "offpage/ztSVIDocument.h"

#include <QString>
#include <QImage>
#include <QStringList>

// Texts by key of the rating view's table.
using TRatingTextProc = TSVITextProc;

// "#0.00".
QString FormatSVIPercent(double AValue);
// "Last Updated" form: the user's date and time, "N/A" when not after 1899-12-31.
QString FormatSVILastUpdated(TDateTime AValue, const TRatingTextProc &ATexts);

// The lines of the rating report body of ADoc. ATopListLink is the address
// of the top-list page the report links.
QStringList BuildRatingReport(const TsviProject *ADoc, const QString &ATopListLink, const TRatingTextProc &ATexts);
// The lines of the comparison body, for the documents in the order given.
QStringList BuildCompareReport(const TsviProjectsArray &ADocs, const TRatingTextProc &ATexts);
// Orders by overall percentage, highest first; equal ones keep their order.
void SortSVIByPercent(TsviProjectsArray &ADocs);

// The group pictures, in tree order.
QStringList SVIGroupImages();
// Writes the report pictures into AFolder: the group pictures, the
// background and "svi_index.jpg" with APercent (rounded) drawn on it.
// Raises vx::Error when a file cannot be written.
void WriteSVIReportImages(const QString &AFolder, double APercent);
// The picture of "svi_index.jpg" with APercent on it.
QImage SVIIndexImage(double APercent);

// Fills "HTML_SVI" into AFileName with ATitle and the body lines. Raises
// vx::Error when it cannot be written.
void GenerateSVIReport(const QString &AFileName, const QString &ATitle, const QStringList &ABody);
