// An edit an editor does not make, told to its user at once in a box of its own: the
// status line could be missed, and the user should know the document stayed as it was.
export function refuseEdit(message: string): void {
  try {
    window.alert(message);
  } catch {
    // No alert in this page; the document is unchanged all the same.
  }
}
