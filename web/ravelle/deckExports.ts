// What the editor's Present actions hand on: the outline file and the Lettra
// document made from a deck, from the documents subsystem's exports.
export { exportToFile, newLettraDocument, slidesToHtml, slidesToOutline } from '../documents';
