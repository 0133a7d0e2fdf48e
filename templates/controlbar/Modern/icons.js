/* The Modern control bar's symbolic icons: 16-unit drawings in the text colour (currentColor),
   so they follow the light and dark palettes and stay sharp at every scale. */
var Icons = (function () {
  var line = ' fill="none" stroke="currentColor" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"';
  var bold = ' fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"';
  var solid = ' fill="currentColor"';
  return {
    back: '<path d="M10.5 3 5.5 8l5 5"' + bold + '/>',
    forward: '<path d="M5.5 3l5 5-5 5"' + bold + '/>',
    sidebarShow: '<rect x="1.75" y="2.75" width="12.5" height="10.5" rx="2"' + line + '/><path d="M3 4h3v8H3z"' + solid + '/>',
    sidebarHide: '<rect x="1.75" y="2.75" width="12.5" height="10.5" rx="2"' + line + '/><path d="M6.5 3.5v9"' + line + '/>',
    search: '<circle cx="6.75" cy="6.75" r="4.25"' + line + '/><path d="M10 10l4 4"' + bold + '/>',
    searchHide: '<circle cx="6.75" cy="6.75" r="4.25"' + line + '/><path d="M10 10l4 4"' + bold + '/><path d="M5 6.75h3.5"' + line + '/>',
    bookmark: '<path d="M4 1.75h8v12.5l-4-3-4 3z"' + line + '/>',
    bookmarked: '<path d="M4 1.75h8v12.5l-4-3-4 3z"' + line + '/><path d="M4 1.75h8v12.5l-4-3-4 3z"' + solid + '/>',
    print: '<path d="M4.25 5.5V1.75h7.5V5.5"' + line + '/><rect x="1.75" y="5.75" width="12.5" height="6" rx="1.5"' + line +
           '/><path d="M4.75 9.75h6.5v4.5h-6.5z"' + line + '/>',
    play: '<path d="M4 2.25v11.5l9.5-5.75z"' + solid + '/>',
    stop: '<rect x="3" y="3" width="10" height="10" rx="1.5"' + solid + '/>',
    home: '<path d="M1.75 8 8 2.25 14.25 8"' + line + '/><path d="M3.75 6.5v7.25h3v-4h2.5v4h3V6.5"' + line + '/>',
    reviews: '<path d="M2.25 2.75h11.5v8h-6.5l-3.5 3v-3h-1.5z"' + line + '/>',
    contact: '<rect x="1.75" y="3.25" width="12.5" height="9.5" rx="1.5"' + line + '/><path d="M2.5 4.5 8 9l5.5-4.5"' + line + '/>',
    about: '<circle cx="8" cy="8" r="6.25"' + line + '/><circle cx="8" cy="4.9" r="1.1"' + solid + '/><path d="M8 7.5v4"' + bold + '/>',
    /* An inline drawing of `name`, hidden from the accessibility tree (the button carries the name). */
    svg: function (name) {
      return '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" focusable="false">' +
             Icons[name] + '</svg>';
    }
  };
})();
