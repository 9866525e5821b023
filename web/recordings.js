// recordings.js: the page's recordings, run before the game (emscripten's --pre-js). The page plays a
// recording opened from a link, "kazpi.html#replay=FILE" (FILE a file of the same site, fetched), or dropped
// onto the page (kept in the tab's session storage and played from "#dropped=NAME" after a reload); it records
// a play with "kazpi.html#record" and offers the file for download when the play ends. The game itself does
// the work (kazpi --replay and --record on its file system); this file hands it the file, shows one line
// saying what plays or why it cannot, and takes the recording back.
(function() {
  var PLAYFILE = '/tmp/replay.kazrec';
  var RECORDFILE = '/tmp/record.kazrec';
  var DROPKEY = 'kazpi-dropped';
  var MAXBYTES = 64 << 20; // the game refuses larger recordings unread
  var link = /^#replay=(.+)$/.exec(location.hash);
  var dropped = /^#dropped=(.+)$/.exec(location.hash);
  var recording = location.hash === '#record';
  var shown = '';

  // One line over the page, kept through the game's end.
  function say(text) {
    var line = document.getElementById('recordingline');
    if (!line) {
      line = document.createElement('div');
      line.id = 'recordingline';
      line.style.cssText = 'position: fixed; left: 50%; bottom: 0.8em; transform: translateX(-50%); ' +
          'background: rgba(0, 0, 0, 0.7); border: 1px solid #888; padding: 0.3em 1em; z-index: 2;';
      document.body.appendChild(line);
    }
    line.textContent = text;
    window.kazpi.recordingLine = text;
  }

  // The game's lines about the file name it by its place in the game's file system.
  function watch(text) {
    var prefix = 'kazpi: ' + PLAYFILE + ': ';
    if (text.indexOf('kazpi: playing ' + PLAYFILE + ': ') === 0)
      say('Playing the recording ' + shown + ': ' + text.slice(('kazpi: playing ' + PLAYFILE + ': ').length));
    else if (text.indexOf(prefix) === 0)
      say(shown + ': ' + text.slice(prefix.length));
  }

  var print = Module.print;
  Module.print = function(text) {
    print(text);
    if (link || dropped)
      watch(text);
  };

  // The bytes of a link's file, which must be of this site.
  function fetchLinked(name) {
    var url = new URL(name, location.href);
    if (url.origin !== location.origin)
      return Promise.reject(new Error('it is not a file of this site'));
    return fetch(url.href, {credentials: 'same-origin'}).then(function(answer) {
      if (!answer.ok)
        throw new Error('the site answers ' + answer.status);
      return answer.arrayBuffer();
    });
  }

  function fromSession() {
    var text = sessionStorage.getItem(DROPKEY);
    if (!text)
      return Promise.reject(new Error('the dropped file is no longer kept'));
    var binary = atob(text), bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++)
      bytes[i] = binary.charCodeAt(i);
    return Promise.resolve(bytes.buffer);
  }

  function refuse(why) {
    say('The recording ' + shown + ' cannot be played: ' + why);
    window.kazpi.over(2, 'The recording cannot be played.');
  }

  Module.preRun = Module.preRun || [];
  if (link || dropped) {
    shown = decodeURIComponent((link || dropped)[1]);
    Module.arguments = ['--replay', PLAYFILE];
    Module.preRun.push(function() {
      addRunDependency('kazpi-recording');
      (link ? fetchLinked(shown) : fromSession()).then(function(buffer) {
        if (buffer.byteLength > MAXBYTES)
          throw new Error('it is longer than ' + MAXBYTES + ' bytes');
        FS.writeFile(PLAYFILE, new Uint8Array(buffer));
        say('Playing the recording ' + shown);
        removeRunDependency('kazpi-recording');
      }).catch(function(error) { refuse(error.message); });
    });
  } else if (recording) {
    Module.arguments = ['--record', RECORDFILE];
  }

  // The end of a recorded play offers its file; the end of a playback says so.
  var over = window.kazpi.over;
  window.kazpi.over = function(status, text) {
    var ended = window.kazpi.state === 'running';
    over(status, text || (ended && (link || dropped) ? 'The recording has ended.' : ''));
    if (ended && recording)
      offer();
  };

  function offer() {
    var bytes;
    try {
      bytes = FS.readFile(RECORDFILE);
    } catch (e) {
      say('The play was not recorded: the console says why.');
      return;
    }
    var stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*$/, '').replace('T', '-');
    var save = document.createElement('a');
    save.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    save.download = 'kazpi-' + stamp + '.kazrec';
    save.textContent = 'Download the recording (' + save.download + ')';
    save.style.color = '#e8b020';
    var place = document.createElement('p');
    place.appendChild(save);
    document.getElementById('over').insertBefore(place, document.getElementById('again'));
    window.kazpi.recordingFile = save.download;
    say('The play is recorded: ' + save.download);
    save.click();
  }

  // A recording dropped onto the page plays in its place.
  function keepDropped(file) {
    if (file.size > MAXBYTES) {
      say('The recording ' + file.name + ' cannot be played: it is longer than ' + MAXBYTES + ' bytes');
      return;
    }
    file.arrayBuffer().then(function(buffer) {
      var bytes = new Uint8Array(buffer), binary = '';
      for (var i = 0; i < bytes.length; i += 0x8000)
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      try {
        sessionStorage.setItem(DROPKEY, btoa(binary));
      } catch (e) {
        say('The recording ' + file.name + ' cannot be kept in this tab: ' + e.message);
        return;
      }
      location.hash = '#dropped=' + encodeURIComponent(file.name);
      location.reload();
    });
  }
  document.addEventListener('dragover', function(event) { event.preventDefault(); });
  document.addEventListener('drop', function(event) {
    event.preventDefault();
    var files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length)
      keepDropped(files[0]);
  });
})();
