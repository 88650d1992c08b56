#include "qt/qt_print_service.h"

#include <cups/cups.h>

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/canvas.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "qt/image_canvas.h"
#include "win/controls.h"
#include "win/frame_window.h"
#include "win/menu.h"
#include "win/prompt.h"
#include "win/win_strings.h"
#include "win/window.h"

namespace qthost {

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

// Whether a document on the printer can go anywhere. Qt lets a queue that went away since it was
// chosen take the pages and drops them without a word; on a machine without printers it gives a
// PDF writer with no file, which does the same.
bool Reachable(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
  return !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

// The text of a command in the main window's menu as it reads, without key letter and key hint.
std::optional<std::string> CommandTitle(int command) {
  auto* frame = dynamic_cast<win::FrameWindow*>(win::Windows().MainWindow());
  const win::Menu* menu = frame != nullptr ? frame->GetMenu() : nullptr;
  const win::MenuItem* item = menu != nullptr ? menu->FindItem(command) : nullptr;
  if (item == nullptr) return std::nullopt;
  return win::WithoutMnemonic(item->text.substr(0, item->text.find('\t')));
}

// The preview's tool bar hides what does not fit behind an overflow button, out of reach of the
// keys, and its buttons take no focus: the dialog grows to the bar's width where the screen has
// room, and Tab reaches every button.
void ShowWholeToolBar(QDialog& dialog) {
  auto* bar = dialog.findChild<QToolBar*>();
  if (bar == nullptr) return;
  for (QToolButton* button : bar->findChildren<QToolButton*>()) button->setFocusPolicy(Qt::TabFocus);
  // Once shown, at the size Qt gives it: only then do the bar's and the dialog's widths tell.
  QTimer::singleShot(0, &dialog, [&dialog, bar] {
    const QScreen* screen = dialog.screen();
    if (screen == nullptr) return;
    constexpr int kFrameMargin = 16;
    const int wanted = bar->sizeHint().width() + dialog.width() - bar->width() + kFrameMargin;
    const int room = screen->availableGeometry().width() - kFrameMargin;
    if (dialog.width() < wanted) dialog.resize(std::min(wanted, room), dialog.height());
  });
}

void ReplaceFirst(std::string& text, std::string_view placeholder, const std::string& value) {
  if (const size_t at = text.find(placeholder); at != std::string::npos)
    text.replace(at, placeholder.size(), value);
}

// Qt hands the finished document to the print scheduler as its painter ends and drops the
// scheduler's answer: a queue that refuses jobs, or a scheduler that went away while the job went
// out, would lose the print without a word. The answer is the last one of this thread.
std::optional<std::string> SchedulerRefusal() {
  if (cupsLastError() < IPP_STATUS_REDIRECTION_OTHER_SITE) return std::nullopt;
  // A connection that broke leaves the text of no error ("Success"): the status's name then.
  const char* reason = cupsLastErrorString();
  const bool told = reason != nullptr && *reason != '\0' && std::string_view(reason) != std::strerror(0);
  return std::string(told ? reason : ippErrorString(cupsLastError()));
}

win::PrinterInfo PrinterOnPaper(const QString& name, const QPageSize& paper) {
  const QSizeF size = paper.size(QPageSize::Millimeter);
  return win::PrinterInfo{name.toStdString(), static_cast<int>(std::lround(size.width())),
                          static_cast<int>(std::lround(size.height())), true};
}

}  // namespace

QtPrintJob::QtPrintJob(QPrinter& printer, bool to_scheduler)
    : printer_(printer), to_scheduler_(to_scheduler) {
  // The device is the printable area, as a printer's device context is; the physical page and
  // the offsets of the printable area on it come with it.
  const int dpi = printer.resolution();
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  const bool grey = printer.colorMode() == QPrinter::GrayScale;
  gfx::DeviceInfo device;
  device.dpi_x = dpi;
  device.dpi_y = dpi;
  device.width_px = std::max(1, page.width());
  device.height_px = std::max(1, page.height());
  device.width_mm = static_cast<int32_t>(std::lround(page.width() * 25.4 / dpi));
  device.height_mm = static_cast<int32_t>(std::lround(page.height() * 25.4 / dpi));
  device.physical_width_px = paper.width();
  device.physical_height_px = paper.height();
  device.physical_offset_x_px = page.left() - paper.left();
  device.physical_offset_y_px = page.top() - paper.top();
  device.bits_per_pixel = grey ? 1 : 24;
  device.num_colors = grey ? 2 : -1;
  canvas_ = std::make_unique<PainterCanvas>(painter_, device);
  info_.name = printer.printerName().toStdString();
  if (info_.name.empty()) info_.name = printer.outputFileName().toStdString();
  const QSizeF paper_mm = printer.paperRect(QPrinter::Millimeter).size();
  info_.paper_width_mm = static_cast<int>(std::lround(paper_mm.width()));
  info_.paper_height_mm = static_cast<int>(std::lround(paper_mm.height()));
  info_.color = !grey;
}

QtPrintJob::~QtPrintJob() {
  // The canvas draws through the painter: it goes first.
  canvas_.reset();
  if (painter_.isActive()) painter_.end();
}

gfx::Canvas& QtPrintJob::Canvas() { return *canvas_; }

bool QtPrintJob::StartPage() {
  if (!painter_.isActive()) return painter_.begin(&printer_);
  return printer_.newPage();
}

bool QtPrintJob::EndPage() { return painter_.isActive(); }

bool QtPrintJob::EndDoc() {
  if (!painter_.isActive()) return true;
  if (!painter_.end()) return false;
  if (!to_scheduler_) return true;
  const std::optional<std::string> refusal = SchedulerRefusal();
  if (!refusal) return true;
  std::string text = platform::Resources().LoadString(win::kIdsPrintNotAccepted);
  ReplaceFirst(text, "%1", info_.name);
  ReplaceFirst(text, "%2", *refusal);
  win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
  return false;
}

void QtPrintJob::AbortDoc() {
  printer_.abort();
  if (painter_.isActive()) painter_.end();
}

QtPrintService::QtPrintService() = default;
QtPrintService::~QtPrintService() = default;

void QtPrintService::SetPdfOutput(const QString& path) {
  pdf_output_ = path;
  printer_.reset();
}

QPrinter& QtPrintService::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdf_output_.isEmpty()) {
      printer_->setOutputFormat(QPrinter::PdfFormat);
      printer_->setOutputFileName(pdf_output_);
      printer_->setPageSize(QPageSize(QPageSize::A4));
      printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else if (const QPageSize paper = QPrinterInfo::printerInfo(printer_->printerName()).defaultPageSize();
               paper.isValid()) {
      // Qt starts every printer on A4; the queue's own sheet is the one it is loaded with.
      printer_->setPageSize(paper);
    }
  }
  // The program places everything from the corner of the printable area.
  printer_->setFullPage(false);
  return *printer_;
}

std::optional<win::PrinterInfo> QtPrintService::DefaultPrinter() {
  if (!pdf_output_.isEmpty()) return PrinterOnPaper("PDF", Printer().pageLayout().pageSize());
  // The printer chosen in the last print dialog is the program's printer from then on, while it is
  // there: what is laid out for the next job must fit the sheet that job goes to.
  if (printer_ && printer_->outputFormat() == QPrinter::NativeFormat && Reachable(*printer_))
    return PrinterOnPaper(printer_->printerName(), printer_->pageLayout().pageSize());
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return std::nullopt;
  return PrinterOnPaper(info.printerName(), info.defaultPageSize());
}

bool QtPrintService::PrintDialog(win::CPrintInfo& info) {
  if (show_dialog_ && !show_dialog_()) return true;
  QPrintDialog dialog(&Printer(), DialogParent());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setMinMax(info.min_page, std::max(info.min_page, info.max_page));
  dialog.setFromTo(info.from_page, std::min(info.to_page, info.max_page));
  if (dialog.exec() != QDialog::Accepted) return false;
  if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
    info.from_page = dialog.fromPage();
    info.to_page = dialog.toPage();
  }
  return true;
}

std::unique_ptr<win::PrintJob> QtPrintService::StartDoc(std::string_view document_name,
                                                        win::PageOrientation orientation) {
  QPrinter& printer = Printer();
  if (!printer.isValid() || !Reachable(printer)) return nullptr;
  printer.setDocName(QString::fromUtf8(document_name.data(), static_cast<qsizetype>(document_name.size())));
  printer.setPageOrientation(orientation == win::PageOrientation::kLandscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
  return std::make_unique<QtPrintJob>(printer, printer.outputFormat() == QPrinter::NativeFormat);
}

bool QtPrintService::Preview(std::string_view document_name,
                             const std::function<void(win::PrintJob&)>& print_pages) {
  QPrinter& printer = Printer();
  printer.setDocName(QString::fromUtf8(document_name.data(), static_cast<qsizetype>(document_name.size())));
  QPrintPreviewDialog dialog(&printer, DialogParent());
  // Named as the menu command that opens it, in the program's language rather than Qt's.
  if (const std::optional<std::string> title = CommandTitle(cmd::kFilePrintPreview))
    dialog.setWindowTitle(QString::fromStdString(*title));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&print_pages](QPrinter* target) {
    QtPrintJob job(*target, false);
    print_pages(job);
    job.EndDoc();
  });
  // PageUp, PageDown, Home and End turn the pages as the preview's page buttons do, wherever the
  // keys are in the dialog.
  if (auto* pages = dialog.findChild<QPrintPreviewWidget*>()) {
    const auto turn = [&dialog, pages](QKeySequence key, auto page_for) {
      auto* shortcut = new QShortcut(key, &dialog);
      QObject::connect(shortcut, &QShortcut::activated, pages, [pages, page_for] {
        pages->setCurrentPage(std::clamp(page_for(pages->currentPage(), pages->pageCount()), 1,
                                         std::max(1, pages->pageCount())));
        // The dialog's page box and page buttons follow this signal; a page set from outside
        // raises none of its own.
        emit pages->previewChanged();
      });
    };
    turn(QKeySequence(Qt::Key_PageUp), [](int page, int) { return page - 1; });
    turn(QKeySequence(Qt::Key_PageDown), [](int page, int) { return page + 1; });
    turn(QKeySequence(Qt::Key_Home), [](int, int) { return 1; });
    turn(QKeySequence(Qt::Key_End), [](int, int count) { return count; });
  }
  ShowWholeToolBar(dialog);
  dialog.exec();
  return true;
}

}  // namespace qthost
