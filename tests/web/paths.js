// Where the tests find the two builds (scripts/test passes them in the environment).
'use strict';
const path = require('path');
const sourceFolder = path.resolve(__dirname, '..', '..');
module.exports = {
  sourceFolder,
  nativeProgram: process.env.PEGFALL_BIN || path.join(sourceFolder, 'build', 'app', 'pegfall'),
  webFolder: process.env.PEGFALL_WEB_DIR || path.join(sourceFolder, 'build-web', 'web'),
};
