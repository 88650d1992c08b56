/*
 * Shows a document in one of two Qt viewers laid over a window of the tree. Navigate, Refresh and
 * Place lead to Show, which picks the viewer by the path's ending, has it created on first use and
 * ends in UseViewer, where it is swapped in, placed and shown. While the top-level window has no
 * widget, Show just keeps the path, and loaded_ stays false so that a later Place or Refresh tries
 * again. The QPointers turn null when the parent widget deletes its children, so they are tested
 * before use.
 */
#include "qt/qt_document_display.h"

#include <QAbstractSlider>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointF>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "qt/qt_host.h"
#include "win/window.h"

namespace qthost {

namespace {

// A local file as a path, anything else as the address it is.
std::string AddressOf(const QUrl& url) {
  return url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString();
}

bool IsPdf(const QString& path) { return path.endsWith(QStringLiteral(".PDF"), Qt::CaseInsensitive); }

bool IsHtml(const QString& path) {
  return path.endsWith(QStringLiteral(".HTM"), Qt::CaseInsensitive) ||
         path.endsWith(QStringLiteral(".HTML"), Qt::CaseInsensitive);
}

}  // namespace

QtDocumentDisplay::QtDocumentDisplay(QtHost& host, win::Window& window) : host_(host), window_(window) {}

QtDocumentDisplay::~QtDocumentDisplay() {
  // The top-level widget may have taken its children along already.
  delete pdf_view_.data();
  delete pdf_document_.data();
  delete text_browser_.data();
}

QWidget* QtDocumentDisplay::Viewer() const { return viewer_.data(); }

QPdfDocument* QtDocumentDisplay::PdfDocument() const { return pdf_document_.data(); }

QTextBrowser* QtDocumentDisplay::TextBrowser() const { return text_browser_.data(); }

void QtDocumentDisplay::Navigate(const std::string& url) {
  // A check that returns true cancels the navigation before any state changes, so the present
  // document stays and Refresh still refers to it.
  if (check_ && check_(url)) return;
  const QUrl as_url(QString::fromStdString(url));
  Show(as_url.isLocalFile() ? as_url.toLocalFile() : QString::fromStdString(url));
}

QWidget* QtDocumentDisplay::TopLevelWidget() {
  // The widget found is kept, but looked up again once it was destroyed, or as long as there was
  // none.
  if (top_level_.isNull()) {
    win::Window* top = window_.GetTopLevel();
    top_level_ = top != nullptr ? host_.WidgetOf(*top) : nullptr;
  }
  return top_level_.data();
}

void QtDocumentDisplay::Refresh() {
  if (shown_path_.isEmpty()) return;
  if (!loaded_) {
    Show(shown_path_);
    return;
  }
  const QFileInfo info(shown_path_);
  // For a path that did not exist when shown, shown_size_ is -1, which size() does not return, so
  // a refresh tries it again.
  if (info.lastModified() == shown_modified_ && info.size() == shown_size_) return;
  Show(shown_path_);
}

void QtDocumentDisplay::Place(const gfx::Rect& rect) {
  // Stored before anything else, because Show comes back here through UseViewer with place_. By
  // then loaded_ is true, so that inner call goes on to set the geometry instead of calling Show
  // again.
  place_ = rect;
  if (!loaded_ && !shown_path_.isEmpty()) {
    Show(shown_path_);
    return;
  }
  if (viewer_.isNull()) return;
  // The viewer is a child of the top-level widget, so the window's offset is added: offset 10 and
  // rect.left 5 give x 15.
  const gfx::Point origin = window_.OffsetInTopLevel();
  viewer_->setGeometry(origin.x + rect.left, origin.y + rect.top, rect.Width(), rect.Height());
}

void QtDocumentDisplay::TurnPage(PageTurn turn) {
  if (viewer_.isNull()) return;
  if (viewer_ == pdf_view_.data() && !pdf_document_.isNull()) {
    QPdfPageNavigator* pages = pdf_view_->pageNavigator();
    // Pages count from 0: with 5 pages last is 4, and kNext on page 4 stays there. An empty
    // document gives 0, not -1.
    const int last = std::max(0, pdf_document_->pageCount() - 1);
    int page = pages->currentPage();
    switch (turn) {
      case PageTurn::kPrevious:
        page = std::max(0, page - 1);
        break;
      case PageTurn::kNext:
        page = std::min(last, page + 1);
        break;
      case PageTurn::kFirst:
        page = 0;
        break;
      case PageTurn::kLast:
        page = last;
        break;
    }
    // Passing the current zoom on changes the page without changing the scale.
    pages->jump(page, QPointF(), pages->currentZoom());
    return;
  }
  if (viewer_ == text_browser_.data()) {
    QScrollBar* bar = text_browser_->verticalScrollBar();
    switch (turn) {
      case PageTurn::kPrevious:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
      case PageTurn::kNext:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
      case PageTurn::kFirst:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
      case PageTurn::kLast:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    }
  }
}

void QtDocumentDisplay::Show(const QString& path) {
  shown_path_ = path;
  loaded_ = false;
  if (TopLevelWidget() == nullptr) return;
  loaded_ = true;
  const QFileInfo info(path);
  // Time and size are taken before the load, so a write that comes during it still differs at the
  // next Refresh.
  shown_modified_ = info.lastModified();
  shown_size_ = info.exists() ? info.size() : -1;
  // Of what is there, only a regular file is loaded (a link to one too): a pipe under the name
  // would hold the load until a writer came.
  const bool readable = !info.exists() || info.isFile();
  if (IsPdf(path)) {
    ShowPdf(path, readable);
  } else {
    ShowText(path, readable);
  }
}

void QtDocumentDisplay::ShowPdf(const QString& path, bool readable) {
  // Show has filled top_level_ by now; it becomes the parent of both objects.
  if (pdf_view_.isNull()) {
    pdf_document_ = new QPdfDocument(top_level_.data());
    pdf_view_ = new QPdfView(top_level_.data());
    pdf_view_->setDocument(pdf_document_.data());
    pdf_view_->setPageMode(QPdfView::PageMode::MultiPage);
    pdf_view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  }
  // A file that does not load leaves the view empty; the viewer has nothing else to say.
  if (readable) {
    pdf_document_->load(path);
  } else {
    // Drops the pages of the document shown before, which would otherwise stay in view under the
    // new path.
    pdf_document_->close();
  }
  UseViewer(pdf_view_.data());
}

void QtDocumentDisplay::ShowText(const QString& path, bool readable) {
  if (text_browser_.isNull()) {
    text_browser_ = new QTextBrowser(top_level_.data());
    // The browser still emits anchorClicked with this off, and LinkClicked turns the click into a
    // Navigate.
    text_browser_->setOpenLinks(false);
    text_browser_->setOpenExternalLinks(false);
    QObject::connect(text_browser_.data(), &QTextBrowser::anchorClicked, text_browser_.data(),
                     [this](const QUrl& url) { LinkClicked(url); });
  }
  if (!readable) {
    text_browser_->clear();
  } else if (IsHtml(path)) {
    text_browser_->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
  } else {
    QFile file(path);
    const bool read = file.open(QIODevice::ReadOnly);
    text_browser_->setPlainText(read ? QString::fromUtf8(file.readAll()) : QString());
  }
  UseViewer(text_browser_.data());
}

void QtDocumentDisplay::LinkClicked(const QUrl& url) {
  if (text_browser_.isNull()) return;
  // A relative link is resolved against the page it stands on: "b.htm" in /docs/a.htm leads to
  // /docs/b.htm.
  Navigate(AddressOf(text_browser_->source().resolved(url)));
}

void QtDocumentDisplay::UseViewer(QWidget* viewer) {
  for (QWidget* other :
       {static_cast<QWidget*>(pdf_view_.data()), static_cast<QWidget*>(text_browser_.data())}) {
    if (other != nullptr && other != viewer) other->hide();
  }
  // Must be set before Place, which moves whatever viewer_ points to.
  viewer_ = viewer;
  Place(place_);
  viewer->show();
  viewer->raise();
}

void InstallQtDocumentDisplay(QtHost& host) {
  // The factory and the displays it makes hold host by reference, so host must outlive them.
  SetDocumentDisplayFactory([&host](win::Window& window) -> std::unique_ptr<DocumentDisplay> {
    return std::make_unique<QtDocumentDisplay>(host, window);
  });
}

void RemoveQtDocumentDisplay() { SetDocumentDisplayFactory({}); }

}  // namespace qthost
